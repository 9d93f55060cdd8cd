#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace tv {

using StoredValues = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// A value written (data set) or deleted (data empty) by a commit.
struct ValueChange {
  std::string name;
  std::optional<std::vector<uint8_t>> data;
};

// One connection to the settings store. Key paths are normalised (components joined by single
// backslashes, the root is ""); key and value names compare case-insensitively. Every operation
// is one transaction; a store locked by another process is waited for, so concurrent commits do
// not fail. A connection belongs to the process that opened it: a child of fork() opens its own.
class SettingsDatabase {
 public:
  // The store at SettingsStorePath(), created when missing; null when it cannot be opened, with
  // the reason in *failure when given.
  static std::unique_ptr<SettingsDatabase> Open(std::string* failure = nullptr);
  ~SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  // The id of an existing key and its values as one snapshot; nullopt when the key is missing.
  std::optional<int64_t> OpenKey(const std::string& path, StoredValues* values);
  // As OpenKey, creating the key and its missing parents first.
  std::optional<int64_t> CreateKey(const std::string& path, StoredValues* values);
  // Applies all changes to the key, or none of them; false also when the key was deleted.
  bool Commit(int64_t keyId, const std::vector<ValueChange>& changes);
  // Deletes the key, every key below it and their values; false when the key did not exist.
  bool DeleteTree(const std::string& path);
  // Whether the store takes writes now (a write transaction is begun and rolled back); false
  // with the reason in *failure.
  bool TakesWrites(std::string* failure);

 private:
  explicit SettingsDatabase(sqlite3* db) : db_(db) {}
  // SQLite's message for the last failure, with the system's reason when there is one.
  std::string FailureText() const;
  bool Prepare();
  template <typename Body>
  bool Transaction(bool write, Body body);
  std::optional<int64_t> FindKey(const std::string& path, int* rc);
  int LoadValues(int64_t keyId, StoredValues* values);

  sqlite3* db_;
};

}  // namespace tv
