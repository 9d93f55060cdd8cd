#include <cstring>
#include <map>
#include <mutex>

#include "platform/settings/settings_database.h"
#include "platform/settings/settings_store.h"

namespace tv {
namespace {

// Components joined by single backslashes; empty components (leading, trailing or doubled
// separators) are dropped, so "\A\\B\" names the same key as "A\B".
std::string NormalizeKeyPath(const std::string& path) {
  std::string normalized;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (!normalized.empty()) normalized += '\\';
      normalized.append(path, start, end - start);
    }
    start = end + 1;
  }
  return normalized;
}

// Value names compare like the store compares them: ASCII letters without regard to case.
std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

constexpr std::size_t kDwordSize = 4;

}  // namespace

// The key's values as read when it was opened, with this key's own writes on top. The writes
// are marked pending until Close commits them.
struct RegKey::State {
  struct Value {
    std::string name;                          // as first written; the store keeps that spelling
    std::optional<std::vector<uint8_t>> data;  // empty: deleted
    bool pending = false;
  };

  std::unique_ptr<SettingsDatabase> db;  // null once closed
  int64_t keyId = 0;
  std::map<std::string, Value> values;  // by folded name
  mutable std::mutex mutex;

  const Value* Find(const std::string& name) const {
    const auto it = values.find(FoldCase(name));
    return it != values.end() && it->second.data ? &it->second : nullptr;
  }
  void Write(const std::string& name, std::optional<std::vector<uint8_t>> data) {
    Value& value = values[FoldCase(name)];
    if (value.name.empty()) value.name = name;
    value.data = std::move(data);
    value.pending = true;
  }
};

std::unique_ptr<RegKey> RegKey::Open(const std::string& path) { return Make(path, false); }

std::unique_ptr<RegKey> RegKey::Create(const std::string& path) { return Make(path, true); }

std::unique_ptr<RegKey> RegKey::Make(const std::string& path, bool create) {
  auto state = std::make_unique<State>();
  state->db = SettingsDatabase::Open();
  if (!state->db) return nullptr;
  StoredValues stored;
  const std::string normalized = NormalizeKeyPath(path);
  const std::optional<int64_t> id =
      create ? state->db->CreateKey(normalized, &stored) : state->db->OpenKey(normalized, &stored);
  if (!id) return nullptr;
  state->keyId = *id;
  for (auto& [name, data] : stored)
    state->values[FoldCase(name)] = State::Value{name, std::move(data), false};
  return std::unique_ptr<RegKey>(new RegKey(std::move(state)));
}

RegKey::RegKey(std::unique_ptr<State> state) : state_(std::move(state)) {}

RegKey::~RegKey() { Close(); }

bool RegKey::QueryDword(const std::string& name, uint32_t* value) const {
  std::vector<uint8_t> data;
  if (value == nullptr || !QueryBinary(name, &data) || data.size() != kDwordSize) return false;
  // Stored little-endian, whatever the host's byte order.
  *value = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  return true;
}

bool RegKey::SetDword(const std::string& name, uint32_t value) {
  const uint8_t data[kDwordSize] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                    static_cast<uint8_t>(value >> 16),
                                    static_cast<uint8_t>(value >> 24)};
  return SetBinary(name, data, sizeof data);
}

bool RegKey::QueryBinary(const std::string& name, std::vector<uint8_t>* data) const {
  std::lock_guard lock(state_->mutex);
  const State::Value* value = state_->db ? state_->Find(name) : nullptr;
  if (value == nullptr || data == nullptr) return false;
  *data = *value->data;
  return true;
}

bool RegKey::SetBinary(const std::string& name, const void* data, std::size_t size) {
  if (data == nullptr && size != 0) return false;
  std::lock_guard lock(state_->mutex);
  if (!state_->db) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  state_->Write(name, std::vector<uint8_t>(bytes, bytes + size));
  return true;
}

bool RegKey::DeleteValue(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  if (!state_->db || state_->Find(name) == nullptr) return false;
  state_->Write(name, std::nullopt);
  return true;
}

bool RegKey::Close() {
  std::lock_guard lock(state_->mutex);
  if (!state_->db) return false;
  std::vector<ValueChange> changes;
  for (auto& [folded, value] : state_->values) {
    if (value.pending) changes.push_back(ValueChange{value.name, value.data});
  }
  const bool committed = changes.empty() || state_->db->Commit(state_->keyId, changes);
  state_->db.reset();
  return committed;
}

bool RegDeleteTree(const std::string& path) {
  const std::string normalized = NormalizeKeyPath(path);
  // The root stays: deleting everything a user has stored is never what a caller means.
  if (normalized.empty()) return false;
  const std::unique_ptr<SettingsDatabase> db = SettingsDatabase::Open();
  return db && db->DeleteTree(normalized);
}

bool CanStoreSettings(std::string* failure) {
  const std::unique_ptr<SettingsDatabase> db = SettingsDatabase::Open(failure);
  return db && db->TakesWrites(failure);
}

}  // namespace tv
