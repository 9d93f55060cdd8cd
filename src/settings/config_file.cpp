/*
 * Decodes a file's bytes into records, building the full list aside before the caller's vector
 * changes.
 */
#include "settings/config_file.h"

#include <new>

#include "settings/file_image.h"

namespace settings {
namespace {

constexpr uint32_t kRecordBytes = sizeof(CONFIGENTRY);

int32_t LittleEndian32(const uint8_t* bytes) {
  // Each byte is widened to unsigned first, so a high top byte is not shifted into a sign bit.
  return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                              uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
}

}  // namespace

bool ReadConfigFile(const char* name, std::vector<CONFIGENTRY>& entries) {
  FileImage image;
  if (!image.Read(name)) return false;
  // Integer division drops a partial tail: 20 bytes give 2 records.
  const uint32_t count = image.Size() / kRecordBytes;
  std::vector<CONFIGENTRY> records;
  try {
    records.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* record = image.Buffer();
  for (uint32_t i = 0; i < count; ++i, record += kRecordBytes) {
    records[i] = {LittleEndian32(record), LittleEndian32(record + 4)};
  }
  // Swapping cannot fail, so entries changes only on success.
  entries.swap(records);
  return true;
}

}  // namespace settings
