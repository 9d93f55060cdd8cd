#pragma once
#include <cstdint>
#include <vector>

// A configuration file is a flat sequence of 8-byte records, each two little-endian 32-bit
// integers; bytes after the last whole record are ignored.
struct CONFIGENTRY {
  int32_t nFirst;
  int32_t nSecond;
};
static_assert(sizeof(CONFIGENTRY) == 8);

namespace settings {

// The records of the file, in file order, into entries. false, with entries untouched, when the
// file cannot be read whole or memory for its records is missing.
bool ReadConfigFile(const char* name, std::vector<CONFIGENTRY>& entries);

}  // namespace settings
