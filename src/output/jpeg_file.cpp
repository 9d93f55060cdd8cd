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

// One compressed picture, scanline by scanline from the last stored row up; line holds one
// scanline. Every library call of the save happens here. An error leaves by longjmp, so this
// frame holds nothing that needs destroying; the caller owns the library object, the file and
// the line. true when the compression finished.
bool Compress(jpeg_compress_struct& cinfo, JpegErrors& errors, FILE* file, const CDibImage& image,
              int quality, bool progressive, JSAMPLE* line) {
  if (setjmp(errors.escape)) return false;
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  const bool colour = image.BitCount() == 24;
  cinfo.image_width = static_cast<JDIMENSION>(image.Width());
  cinfo.image_height = static_cast<JDIMENSION>(image.Height());
  cinfo.input_components = colour ? 3 : 1;
  cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);

  const int width = image.Width();
  for (int row = image.Height() - 1; row >= 0; --row) {
    const uint8_t* in = image.Bits() + static_cast<ptrdiff_t>(row) * image.Stride();
    if (colour) {
      for (int x = 0; x < width; ++x) {  // blue, green, red in memory; red first in the file
        line[3 * x] = in[3 * x + 2];
        line[3 * x + 1] = in[3 * x + 1];
        line[3 * x + 2] = in[3 * x];
      }
    } else {
      std::memcpy(line, in, static_cast<size_t>(width));
    }
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

}  // namespace

int WriteJpegFile(const char* name, const CDibImage& image, int quality, bool progressive) {
  if (!image.Bits() || (image.BitCount() != 8 && image.BitCount() != 24)) return 0;
  std::vector<JSAMPLE> line;
  try {
    line.resize(static_cast<size_t>(image.Width()) * (image.BitCount() / 8));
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
      Compress(cinfo, errors, file.Get(), image, quality, progressive, line.data());
  jpeg_destroy_compress(&cinfo);
  const bool closed = file.Close();
  return compressed && closed ? 1 : 0;
}
