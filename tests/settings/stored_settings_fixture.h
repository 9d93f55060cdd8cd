#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/fresh_store.h"
#include "platform/settings/settings_store.h"

namespace tavro::test {

// The 32-bit entries of a settings block (analog, filter, capture window, video), in order, so
// that blocks compare and print as arrays.
template <typename Block>
using BlockEntries = std::array<int32_t, sizeof(Block) / sizeof(int32_t)>;

template <typename Block>
BlockEntries<Block> EntriesOf(const Block& block) {
  BlockEntries<Block> entries;
  std::memcpy(entries.data(), &block, sizeof block);
  return entries;
}

template <typename Block>
Block BlockOf(const BlockEntries<Block>& entries) {
  Block block;
  std::memcpy(&block, entries.data(), sizeof block);
  return block;
}

using NamedValues = std::initializer_list<std::pair<const char*, int32_t>>;

// A test with an empty settings store of its own, and direct access to the store's values.
class StoredSettingsTest : public testing::Test {
 protected:
  StoredSettingsTest() : store_(CurrentTestName()) {}

  // Writes the values into key through one open key.
  static void Store(const std::string& key, NamedValues values) {
    auto open = tv::RegKey::Create(key);
    ASSERT_NE(open, nullptr) << key;
    for (const auto& [name, value] : values) {
      ASSERT_TRUE(open->SetDword(name, static_cast<uint32_t>(value))) << name;
    }
    ASSERT_TRUE(open->Close()) << key;
  }

  // The stored DWORD, or nullopt when the key or the value is missing.
  static std::optional<int32_t> Stored(const std::string& key, const char* name) {
    const auto open = tv::RegKey::Open(key);
    uint32_t value = 0;
    if (!open || !open->QueryDword(name, &value)) return std::nullopt;
    return static_cast<int32_t>(value);
  }

  static void ExpectStored(const std::string& key, NamedValues values) {
    for (const auto& [name, value] : values)
      EXPECT_EQ(Stored(key, name), value) << key << " " << name;
  }

  static bool KeyExists(const std::string& key) { return tv::RegKey::Open(key) != nullptr; }

 private:
  FreshStore store_;
};

}  // namespace tavro::test
