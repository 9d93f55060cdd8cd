#include "output/png_file.h"

#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include <png.h>

#include "output/image_depths.h"
#include "output/stdio_output.h"

namespace {

// Everything one save owns besides the file: the library's structures, the row table and the
// conversion of each row.
struct PngSave {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  imaging::RasterKernel rowConversion = nullptr;
  int width = 0;
  uint16_t bytesPerPixel = 0;

  ~PngSave() { png_destroy_write_struct(&png, &info); }
};

// The one message the library prints.
[[noreturn]] void ReportAndEscape(png_structp png, png_const_charp message) {
  std::fprintf(stderr, "libpng error: %s\n", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

int ColourType(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
    case 16:
      return PNG_COLOR_TYPE_GRAY;
    case 24:
    case 48:
      return PNG_COLOR_TYPE_RGB;
    default:
      return PNG_COLOR_TYPE_RGB_ALPHA;
  }
}

// Runs the save's conversion on the library's copy of a row, before the library's own byte swap
// and channel reordering.
void ConvertRow(png_structp png, png_row_infop, png_bytep row) {
  const auto* save = static_cast<const PngSave*>(png_get_user_transform_ptr(png));
  const RECT wholeRow{0, 0, save->width, 1};
  save->rowConversion(row, row, &wholeRow, 0, 0, save->bytesPerPixel, save->bytesPerPixel, 0, 0,
                      nullptr, nullptr);
}

// The library's calls of one save. An error leaves by longjmp, so this frame holds nothing that
// needs destroying. true when the image and the end were written.
bool Encode(PngSave& save, FILE* file, int width, int height, int bitsPerPixel) {
  if (setjmp(png_jmpbuf(save.png))) return false;
  png_init_io(save.png, file);
  png_set_IHDR(save.png, save.info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), output::HasWordChannels(bitsPerPixel) ? 16 : 8,
               ColourType(bitsPerPixel), PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(save.png, save.info);
  if (save.rowConversion) {
    png_set_user_transform_info(save.png, &save, 0, 0);
    png_set_write_user_transform_fn(save.png, ConvertRow);
  }
  // 16-bit channels reach the library most significant byte first.
  if (output::HasWordChannels(bitsPerPixel)) png_set_swap(save.png);
  png_set_bgr(save.png);
  png_write_image(save.png, save.rows.data());
  png_write_end(save.png, save.info);
  return true;
}

}  // namespace

int WritePngFile(const char* name, const uint8_t* pixels, int width, int height, int bitsPerPixel,
                 imaging::RasterKernel rowConversion) {
  if (!name || !pixels || width <= 0 || height <= 0 || !output::IsImageDepth(bitsPerPixel))
    return 0;
  const int64_t stride = (int64_t{width} * (bitsPerPixel / 8) + 3) & ~int64_t{3};
  if (stride > INT32_MAX) return 0;

  PngSave save;
  save.rowConversion = rowConversion;
  save.width = width;
  save.bytesPerPixel = static_cast<uint16_t>(bitsPerPixel / 8);
  try {
    save.rows.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int i = 0; i < height; ++i) {
    save.rows[static_cast<size_t>(i)] = const_cast<png_bytep>(pixels + i * stride);
  }

  output::StdioOutput file(name);
  if (!file.Get()) return 0;
  // The version of the library actually loaded, so its compatibility check always passes.
  save.png =
      png_create_write_struct(png_get_libpng_ver(nullptr), nullptr, ReportAndEscape, IgnoreWarning);
  if (!save.png) return 0;
  save.info = png_create_info_struct(save.png);
  if (!save.info) return 0;
  const bool encoded = Encode(save, file.Get(), width, height, bitsPerPixel);
  const bool closed = file.Close();
  return encoded && closed ? 1 : 0;
}
