#include "output/image_file.h"

#include "imaging/dib_image.h"
#include "imaging/format_conversions.h"
#include "output/bmp_file.h"
#include "output/image_depths.h"
#include "output/jpeg_file.h"
#include "output/output_file.h"
#include "output/png_file.h"
#include "output/tiff_file.h"
#include "platform/file/file_replacement.h"

namespace {

int SaveRaw(const char* name, const CDibImage& source) {
  OutputFile file;
  if (!file.Open(name)) return 0;
  file.Write(source.Bits(), static_cast<size_t>(source.PixelBytes()));
  return file.Close() ? 1 : 0;
}

// PNG takes 10-bit channels spread over 16 bits and alpha as opacity; the fourth byte of a
// 32-bit image counts the other way, so it is complemented. Rows keep their order; the writer
// converts each row in the encoder's own copy of it.
int SavePng(const char* name, const CDibImage& source) {
  imaging::RasterKernel rowConversion = nullptr;  // 8 and 24 bits are written as they stand
  switch (source.BitCount()) {
    case 16:
      rowConversion = imaging::Gray16Shift6;
      break;
    case 32:
      rowConversion = imaging::CopyInvertFourth32;
      break;
    case 48:
      rowConversion = imaging::Rgb48Shift6;
      break;
    case 64:
      rowConversion = imaging::Rgb48To64Shift6;
      break;
  }
  return WritePngFile(name, source.Bits(), source.Width(), source.Height(), source.BitCount(),
                      rowConversion);
}

int JpegQuality(int32_t format) {
  switch (format) {
    case output::kImageFileJpeg70:
      return 70;
    case output::kImageFileJpeg20:
      return 20;
    default:
      return 100;
  }
}

int WriteInFormat(const char* name, const CDibImage& image, int32_t format) {
  switch (format) {
    case output::kImageFileBmp:
      return WriteBmpFile(image, name);
    case output::kImageFileRaw:
      return SaveRaw(name, image);
    case output::kImageFileJpeg100:
    case output::kImageFileJpeg70:
    case output::kImageFileJpeg20:
      return WriteJpegFile(name, image, JpegQuality(format), true);
    case output::kImageFilePng:
      return SavePng(name, image);
    case output::kImageFileTiff:
      return WriteTiffFile(name, image);
    default:
      return 0;
  }
}

}  // namespace

int WriteImageFile(const char* name, const CDibImage* image, int32_t format,
                   [[maybe_unused]] int significantBits) {
  if (!image || !image->Bits() || !output::IsImageDepth(image->BitCount())) return 0;
  if (format < output::kImageFileBmp || format > output::kImageFileTiff) return 0;
  tv::FileReplacement file(name);
  if (file.WriteName() == nullptr) return 0;
  return file.Commit(WriteInFormat(file.WriteName(), *image, format) == 1) ? 1 : 0;
}
