#include "output/bmp_file.h"

#include <cstdint>
#include <cstring>

#include "imaging/dib_image.h"
#include "output/output_file.h"

namespace {

#pragma pack(push, 1)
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
  const uint32_t offset =
      sizeof(BmpFileHeader) + sizeof(tv::BitmapInfoHeader) + (hasTable ? kTableBytes : 0);
  const uint64_t fileSize = offset + static_cast<uint64_t>(image.PixelBytes());
  if (fileSize > UINT32_MAX) return 0;  // the header's size field is 32 bits

  OutputFile file;
  if (!file.Open(name)) return 0;
  const BmpFileHeader header{kBmpType, static_cast<uint32_t>(fileSize), 0, 0, offset};
  file.Write(&header, sizeof header);
  file.Write(&image.m_info.bmiHeader, sizeof image.m_info.bmiHeader);
  if (hasTable) {
    // The table of the bitmap itself; a buffer held in ordinary memory has only its header's.
    tv::RgbQuad table[kTableEntries];
    if (tv::GetDIBColorTable(image.DC(), 0, kTableEntries, table) != kTableEntries) {
      std::memcpy(table, image.m_info.bmiColors, sizeof table);
    }
    file.Write(table, sizeof table);
  }
  file.Write(image.Bits(), static_cast<size_t>(image.PixelBytes()));
  return file.Close() ? 1 : 0;
}
