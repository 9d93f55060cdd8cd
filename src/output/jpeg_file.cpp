#include "output/jpeg_file.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "imaging/dib_image.h"
#include "imaging/format_conversions.h"
#include "output/stdio_output.h"

namespace {

// The standard error manager with its exit replaced: an error inside the library jumps back to
// the save instead of ending the process, and no message is printed.
struct JpegErrors {
  jpeg_error_mgr manager;  // first, so the library's pointer to it is a pointer to the whole
  std::jmp_buf escape;
};

[[noreturn]] void EscapeFromLibrary(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void DiscardMessage(j_common_ptr) {}

// How the rows of one depth reach the encoder: 8, 24 and 32-bit rows as they are stored (the
// library reads blue, green, red itself and skips a fourth byte), the others converted a row at
// a time into a line of 8-bit samples.
struct JpegInput {
  J_COLOR_SPACE colourSpace;
  int components;
  imaging::RasterKernel toBytes;  // null: the stored row is handed over
  int lineBytesPerPixel;
};

bool InputFor(int bitCount, JpegInput* input) {
  switch (bitCount) {
    case 8:
      *input = {JCS_GRAYSCALE, 1, nullptr, 0};
      return true;
    case 16:
      *input = {JCS_GRAYSCALE, 1, imaging::Gray16To8, 1};
      return true;
    case 24:
      *input = {JCS_EXT_BGR, 3, nullptr, 0};
      return true;
    case 32:
      *input = {JCS_EXT_BGRX, 4, nullptr, 0};
      return true;
    case 48:
    case 64:
      *input = {JCS_EXT_BGR, 3, imaging::Rgb48To24, 3};
      return true;
    default:
      return false;
  }
}

// One compressed picture, scanline by scanline from stored row 0; line holds a converted
// scanline where the depth needs one. Every library call of the save happens here. An error
// leaves by longjmp, so this frame holds nothing that needs destroying; the caller owns the
// library object, the file and the line. true when the compression finished.
bool Compress(jpeg_compress_struct& cinfo, JpegErrors& errors, FILE* file, const CDibImage& image,
              const JpegInput& input, int quality, bool progressive, JSAMPLE* line) {
  if (setjmp(errors.escape)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = input.components;
  cinfo.in_color_space = input.colourSpace;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);

  const RECT wholeRow{0, 0, image.Width(), 1};
  for (int row = 0; row < image.Height(); ++row) {
    JSAMPROW scanline = image.Bits() + static_cast<ptrdiff_t>(row) * image.Stride();
    if (input.toBytes) {
      input.toBytes(line, scanline, &wholeRow, 0, 0, static_cast<uint16_t>(input.lineBytesPerPixel),
                    image.BytesPerPixel(), 0, image.Stride(), nullptr, nullptr);
      scanline = line;
    }
    jpeg_write_scanlines(&cinfo, &scanline, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

int WriteJpegFile(const char* name, const CDibImage& image, int quality, bool progressive) {
  JpegInput input;
  if (!image.Bits() || !InputFor(image.BitCount(), &input)) return 0;
  std::vector<JSAMPLE> line;
  try {
    line.resize(static_cast<size_t>(image.Width()) * input.lineBytesPerPixel);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  output::StdioOutput file(name);
  if (!file.Get()) return 0;

  JpegErrors errors;
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = EscapeFromLibrary;
  errors.manager.output_message = DiscardMessage;
  const bool compressed =
      Compress(cinfo, errors, file.Get(), image, input, quality, progressive, line.data());
  jpeg_destroy_compress(&cinfo);
  const bool closed = file.Close();
  return compressed && closed ? 1 : 0;
}
