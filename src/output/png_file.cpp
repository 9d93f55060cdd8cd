#include "output/png_file.h"

#include <climits>
#include <cstdio>
#include <new>
#include <vector>

#include <png.h>

#include "output/image_depths.h"
#include "output/stdio_output.h"

namespace {

// Everything one save owns besides the file: the library's structures, the row table and, for
// 16-bit channels, the byte-swapped copy of the pixels.
struct PngSave {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  std::vector<uint8_t> swapped;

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
  png_set_bgr(save.png);
  png_write_image(save.png, save.rows.data());
  png_write_end(save.png, save.info);
  return true;
}

// 16-bit channels reach the library most significant byte first.
void SwapWordBytes(const uint8_t* in, uint8_t* out, size_t bytes) {
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    out[i] = in[i + 1];
    out[i + 1] = in[i];
  }
}

}  // namespace

int WritePngFile(const char* name, const uint8_t* pixels, int width, int height, int bitsPerPixel) {
  if (!name || !pixels || width <= 0 || height <= 0 || !output::IsImageDepth(bitsPerPixel))
    return 0;
  const int64_t stride = (int64_t{width} * (bitsPerPixel / 8) + 3) & ~int64_t{3};
  if (stride > INT32_MAX) return 0;
  const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);

  PngSave save;
  const uint8_t* rowsFrom = pixels;
  try {
    save.rows.resize(static_cast<size_t>(height));
    if (output::HasWordChannels(bitsPerPixel)) {
      save.swapped.resize(bytes);
      SwapWordBytes(pixels, save.swapped.data(), bytes);
      rowsFrom = save.swapped.data();
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (int i = 0; i < height; ++i) {
    save.rows[static_cast<size_t>(i)] = const_cast<png_bytep>(rowsFrom + i * stride);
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
