// The configuration file loader on any file content.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_file.h"
#include "settings/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::ScratchFile file;
  std::vector<CONFIGENTRY> entries;
  if (!settings::ReadConfigFile(file.Hold(data, size), entries)) std::abort();
  // Every whole record, in file order; the bytes after the last one ignored.
  if (entries.size() != size / sizeof(CONFIGENTRY)) std::abort();
  return 0;
}
