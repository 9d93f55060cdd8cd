/*
 * Streams a bitmap in one forward pass: the sizes are computed first, so the header never needs
 * patching, then headers, table and rows go out in file order. Single write results are ignored
 * because Close reports any failure among them.
 */
#include "output/bmp_file.h"

#include <cstddef>
#include <cstdint>

#include "imaging/dib_image.h"
#include "output/output_file.h"

namespace {

#pragma pack(push, 1)
// Packed, since natural alignment would put two padding bytes before bfSize.
struct BmpFileHeader {
  uint16_t bfType;
  uint32_t bfSize;
  uint16_t bfReserved1;
  uint16_t bfReserved2;
  uint32_t bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 14);

constexpr uint16_t kBmpType = 0x4D42;  // "BM"
constexpr int kTableEntries = 256;
constexpr uint32_t kTableBytes = kTableEntries * sizeof(tv::RgbQuad);

}  // namespace

int WriteBmpFile(const CDibImage& image, const char* name) {
  if (!image.Bits()) return 0;
  const bool hasTable = image.BitCount() <= 8;
  // Pixels of an 8-bit image start at 14 + 40 + 1024 = 1078, those of a 24-bit one at 54.
  const uint32_t offset =
      sizeof(BmpFileHeader) + sizeof(tv::BitmapInfoHeader) + (hasTable ? kTableBytes : 0);
  const uint64_t fileSize = offset + static_cast<uint64_t>(image.PixelBytes());
  if (fileSize > UINT32_MAX) return 0;  // the header's size field is 32 bits

  OutputFile file;
  if (!file.Open(name)) return 0;
  const BmpFileHeader header{kBmpType, static_cast<uint32_t>(fileSize), 0, 0, offset};
  file.Write(&header, sizeof header);
  file.Write(&image.m_info.bmiHeader, sizeof image.m_info.bmiHeader);
  if (hasTable) {  // the grey ramp, whatever table the image's bitmap has
    tv::RgbQuad table[kTableEntries];
    for (int i = 0; i < kTableEntries; ++i) {
      const auto level = static_cast<uint8_t>(i);
      table[i] = tv::RgbQuad{level, level, level, 0};
    }
    file.Write(table, sizeof table);
  }
  const ptrdiff_t stride = image.Stride();
  // Begins at the last stored row and steps back: 3 rows of stride 8 start at bytes 16, 8, 0.
  file.WriteRuns(image.Bits() + (image.Height() - 1) * stride, -stride, static_cast<size_t>(stride),
                 image.Height());
  return file.Close() ? 1 : 0;
}
