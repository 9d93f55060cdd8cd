#include "output/tiff_file.h"

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

#include "imaging/dib_image.h"
#include "imaging/format_conversions.h"

namespace {

// How one source depth is laid out in the file and converted into it. A null kernel copies the
// bytes as they are.
struct TiffLayout {
  uint16_t bitsPerSample;
  uint16_t photometric;
  uint16_t samplesPerPixel;
  imaging::RasterKernel kernel;
};

bool LayoutFor(uint16_t bitCount, TiffLayout* layout) {
  switch (bitCount) {
    case 8:
      *layout = {8, PHOTOMETRIC_MINISBLACK, 1, nullptr};
      return true;
    case 16:
      *layout = {16, PHOTOMETRIC_MINISBLACK, 1, imaging::Gray16Shift6};
      return true;
    case 24:
      *layout = {8, PHOTOMETRIC_RGB, 3, imaging::SwapRedBlue};
      return true;
    case 32:  // the fourth sample stays 0: the kernel leaves the zeroed fourth byte alone
      *layout = {8, PHOTOMETRIC_RGB, 4, imaging::SwapRedBlue};
      return true;
    case 48:
      *layout = {16, PHOTOMETRIC_RGB, 3, imaging::Rgb48Shift6Swap};
      return true;
    case 64:
      *layout = {16, PHOTOMETRIC_RGB, 4, imaging::Rgb48To64Shift6Swap};
      return true;
    default:
      return false;
  }
}

constexpr tmsize_t kWriteBufferBytes = 256 * 1024;

// The library's messages would go to the standard error stream; the only text this library
// prints is the PNG writer's.
int Silence(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

TiffFile OpenSilently(const char* name) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Silence, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
  TiffFile tiff(TIFFOpenExt(name, "w", options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

}  // namespace

int WriteTiffFile(const char* name, const CDibImage& image) {
  TiffLayout layout;
  if (!name || !image.Bits() || !LayoutFor(image.BitCount(), &layout)) return 0;
  const int width = image.Width(), height = image.Height();
  const auto pixelBytes = static_cast<uint16_t>(layout.samplesPerPixel * layout.bitsPerSample / 8);
  const int32_t rowBytes = width * pixelBytes;  // a row in the file: no padding

  // One line of the file's layout for the rows that need converting; it starts zeroed, which
  // gives 32-bit pixels their fourth sample (the kernel leaves that byte alone).
  std::vector<uint8_t> line;
  try {
    if (layout.kernel) line.resize(static_cast<size_t>(rowBytes));
  } catch (const std::bad_alloc&) {
    return 0;
  }

  TiffFile tiff = OpenSilently(name);
  if (!tiff) return 0;
  TIFF* t = tiff.get();
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, layout.samplesPerPixel);
  if (layout.samplesPerPixel == 4) {
    // Readers expect every sample beyond red, green and blue to be declared. The fourth one
    // carries no meaning (it is 0 from 32-bit images, full scale from 64-bit ones), so it is not
    // alpha: marked as such, 32-bit pictures would open fully transparent.
    const uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t{1}, extra);
  }
  // Rows go out through a small buffer of the library's instead of one the size of the strip;
  // the library appends each full buffer to the one strip.
  if (!TIFFWriteBufferSetup(t, nullptr, kWriteBufferBytes)) return 0;
  bool stripWritten = true;
  const RECT wholeRow{0, 0, width, 1};
  for (int y = 0; y < height && stripWritten; ++y) {
    uint8_t* row = image.Bits() + static_cast<ptrdiff_t>(y) * image.Stride();
    if (layout.kernel) {
      layout.kernel(line.data(), row, &wholeRow, 0, 0, pixelBytes, image.BytesPerPixel(), 0, 0,
                    nullptr, nullptr);
      row = line.data();
    }
    stripWritten = TIFFWriteScanline(t, row, static_cast<uint32_t>(y), 0) == 1;
  }
  // The directory is written by the flush; a failure there would leave an unreadable file.
  const bool flushed = stripWritten && TIFFFlush(t) == 1;
  return flushed ? 1 : 0;
}
