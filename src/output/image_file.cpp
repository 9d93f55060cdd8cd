#include "output/image_file.h"

#include "imaging/dib_image.h"
#include "imaging/format_conversions.h"
#include "output/apply_whole.h"
#include "output/bmp_file.h"
#include "output/image_depths.h"
#include "output/jpeg_file.h"
#include "output/output_file.h"
#include "output/png_file.h"
#include "output/tiff_file.h"

namespace {

// The same image, rows in reverse order.
int SaveBmp(const char* name, const CDibImage& source) {
  CDibImage flipped;
  if (!flipped.CopyFormat(&source) || !output::ApplyWhole(flipped, imaging::FlipRows, source))
    return 0;
  return WriteBmpFile(flipped, name);
}

int SaveRaw(const char* name, const CDibImage& source) {
  OutputFile file;
  if (!file.Open(name)) return 0;
  file.Write(source.Bits(), static_cast<size_t>(source.PixelBytes()));
  return file.Close() ? 1 : 0;
}

// The JPEG writer takes 8 or 24 bits and reads the rows from the last one up, so the picture
// is first brought to that depth with its rows reversed.
bool PrepareJpeg(CDibImage& temp, const CDibImage& source) {
  const int width = source.Width(), height = source.Height();
  switch (source.BitCount()) {
    case 8:
      return temp.Create(width, height, 8) && output::ApplyWhole(temp, imaging::FlipRows, source);
    case 16:
      return temp.Create(width, height, 8) &&
             output::ApplyWhole(temp, imaging::Gray16To8Flip, source);
    case 24:
    case 32:
      // A vertically mirrored blit, which also drops the fourth byte of 32-bit pixels.
      return temp.Create(width, height, 24) &&
             tv::StretchBlt(temp.DC(), 0, 0, width, height, source.DC(), 0, height, width, -height,
                            tv::kSrcCopy);
    default:  // 48 and 64
      return temp.Create(width, height, 24) &&
             output::ApplyWhole(temp, imaging::Rgb48To24Flip, source);
  }
}

int SaveJpeg(const char* name, const CDibImage& source, int quality) {
  CDibImage temp;
  if (!PrepareJpeg(temp, source)) return 0;
  return WriteJpegFile(name, temp, quality, true);
}

// PNG takes 10-bit channels spread over 16 bits and alpha as opacity; the fourth byte of a
// 32-bit image counts the other way, so it is complemented. Rows keep their order.
int SavePng(const char* name, const CDibImage& source) {
  imaging::RasterKernel kernel = nullptr;
  switch (source.BitCount()) {
    case 16:
      kernel = imaging::Gray16Shift6;
      break;
    case 32:
      kernel = imaging::CopyInvertFourth32;
      break;
    case 48:
      kernel = imaging::Rgb48Shift6;
      break;
    case 64:
      kernel = imaging::Rgb48To64Shift6;
      break;
    default:  // 8 and 24 bits are written as they stand
      return WritePngFile(name, source.Bits(), source.Width(), source.Height(), source.BitCount());
  }
  CDibImage temp;
  if (!temp.CopyFormat(&source) || !output::ApplyWhole(temp, kernel, source)) return 0;
  return WritePngFile(name, temp.Bits(), temp.Width(), temp.Height(), temp.BitCount());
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

}  // namespace

int WriteImageFile(const char* name, const CDibImage* image, int32_t format,
                   [[maybe_unused]] int significantBits) {
  if (!image || !image->Bits() || !output::IsImageDepth(image->BitCount())) return 0;
  switch (format) {
    case output::kImageFileBmp:
      return SaveBmp(name, *image);
    case output::kImageFileRaw:
      return SaveRaw(name, *image);
    case output::kImageFileJpeg100:
    case output::kImageFileJpeg70:
    case output::kImageFileJpeg20:
      return SaveJpeg(name, *image, JpegQuality(format));
    case output::kImageFilePng:
      return SavePng(name, *image);
    case output::kImageFileTiff:
      return WriteTiffFile(name, *image);
    default:
      return 0;
  }
}
