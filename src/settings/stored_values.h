#pragma once
#include <cstdint>
#include <span>

#include "platform/settings/settings_store.h"

// A settings group is a table of value names, each bound to one 32-bit member of the block that
// holds the group in memory. One table serves reading, writing and defaulting the group, so the
// names and their order are written down once.
namespace settings {

template <typename Block>
struct StoredValue {
  const char* name;
  int32_t Block::*member;
};

template <typename Block>
using ValueTable = std::span<const StoredValue<Block>>;

// Reads every value of the table that key holds into its member; a missing value (or one that
// is not a DWORD) leaves its member as it is. true when every value was there.
template <typename Block>
bool ReadValues(const tv::RegKey& key, ValueTable<Block> table, Block& block) {
  bool complete = true;
  for (const StoredValue<Block>& value : table) {
    uint32_t stored = 0;
    if (key.QueryDword(value.name, &stored)) {
      block.*value.member = static_cast<int32_t>(stored);
    } else {
      complete = false;
    }
  }
  return complete;
}

// Writes the table's members in table order, then closes key so that the group reaches the store
// in one commit. With loaded (the group as it was read from the store), a member that still
// holds its loaded value is written only when key lacks it: a value another process stored
// since then stays. false when a value could not be written or the commit failed.
template <typename Block>
bool WriteValuesAndClose(tv::RegKey& key, ValueTable<Block> table, const Block& block,
                         const Block* loaded = nullptr) {
  bool written = true;
  for (const StoredValue<Block>& value : table) {
    uint32_t stored = 0;
    if (loaded != nullptr && block.*value.member == loaded->*value.member &&
        key.QueryDword(value.name, &stored)) {
      continue;
    }
    written = key.SetDword(value.name, static_cast<uint32_t>(block.*value.member)) && written;
  }
  return key.Close() && written;
}

// Copies the table's members from one block into another, leaving the rest of target alone.
template <typename Block>
void CopyValues(ValueTable<Block> table, const Block& source, Block& target) {
  for (const StoredValue<Block>& value : table) target.*value.member = source.*value.member;
}

}  // namespace settings
