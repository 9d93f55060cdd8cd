#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

// One open key of the per-user settings store (the stand-in for HKEY_CURRENT_USER). Paths are
// backslash-separated, relative to the user's root. Values written through a key reach the store
// together, in one transaction, when the key is closed (Close or destruction), so a group of
// values written through one key is never seen half written by another process. Likewise a key
// reads the values as they were when it was opened (plus its own writes), so a group read
// through one key is never a mix of two commits. Key and value names ignore ASCII case; empty
// path components are ignored. Each key has its own connection to the store and may be used from
// any thread; a key opened before fork() belongs to the parent.
class RegKey {
 public:
  // An existing key; null when it does not exist or the store cannot be opened.
  static std::unique_ptr<RegKey> Open(const std::string& path);
  // The key, created with its parents when missing; null when the store cannot be opened.
  static std::unique_ptr<RegKey> Create(const std::string& path);
  ~RegKey();
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // false when the value is missing or is not exactly 4 bytes. Sees this key's pending writes.
  bool QueryDword(const std::string& name, uint32_t* value) const;
  bool SetDword(const std::string& name, uint32_t value);
  // Raw values of any size (a value that is not 4 bytes is never taken as a DWORD).
  bool QueryBinary(const std::string& name, std::vector<uint8_t>* data) const;
  bool SetBinary(const std::string& name, const void* data, std::size_t size);
  bool DeleteValue(const std::string& name);

  // Commits the pending writes; false when the commit failed (the writes are then lost whole),
  // also when the key was deleted while open. Afterwards every operation on the key fails.
  bool Close();

 private:
  struct State;
  explicit RegKey(std::unique_ptr<State> state);
  static std::unique_ptr<RegKey> Make(const std::string& path, bool create);
  std::unique_ptr<State> state_;
};

// Deletes the key with its values and every key below it; false when it did not exist. The root
// ("") is never deleted.
bool RegDeleteTree(const std::string& path);

// Where the store lives: TAVRO_REGISTRY, else $XDG_CONFIG_HOME/tavro/registry.sqlite, else
// ~/.config/tavro/registry.sqlite.
std::string SettingsStorePath();

// Whether settings can be stored now: the store opens (it is created when missing) and takes a
// write. false with the reason (the system's, where it gave one) in *failure.
bool CanStoreSettings(std::string* failure);

}  // namespace tv
