/*
 * Wraps the settings store in C functions that return 1 for success and 0 for failure, except the
 * path query, which returns a length. Each call opens the store afresh, so no state is kept here
 * between calls. Text goes back through CopyOut into the caller's buffer.
 */
#include "tavro/platform.h"

#include <algorithm>
#include <string>

#include "platform/settings/settings_store.h"

// The settings calls applications make directly; they leave the platform library with C names.
#define TV_PUBLIC extern "C" __attribute__((visibility("default")))

TV_PUBLIC int TvRegSetDword(const char* key, const char* name, uint32_t value) {
  if (key == nullptr) return 0;
  const std::unique_ptr<tv::RegKey> regKey = tv::RegKey::Create(key);
  // SetDword only marks the value pending; Close commits it and reports the outcome, which the
  // destructor would drop.
  return regKey && regKey->SetDword(name ? name : "", value) && regKey->Close() ? 1 : 0;
}

TV_PUBLIC int TvRegGetDword(const char* key, const char* name, uint32_t* value) {
  if (key == nullptr || value == nullptr) return 0;
  const std::unique_ptr<tv::RegKey> regKey = tv::RegKey::Open(key);
  return regKey && regKey->QueryDword(name ? name : "", value) ? 1 : 0;
}

TV_PUBLIC int TvRegDeleteKey(const char* key) {
  return key != nullptr && tv::RegDeleteTree(key) ? 1 : 0;
}

namespace {

// Copies text into buffer (size bytes), cut to fit and always NUL-terminated.
void CopyOut(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return;
  // One byte is kept for the terminator: size 4 cuts "abcdef" to "abc".
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  text.copy(buffer, count);
  buffer[count] = '\0';
}

}  // namespace

TV_PUBLIC int TvRegGetStorePath(char* path, int size) {
  const std::string where = tv::SettingsStorePath();
  CopyOut(where, path, size);
  // The uncut length, so a result of size or more means the path did not fit.
  return static_cast<int>(where.size());
}

TV_PUBLIC int TvRegCanStore(char* reason, int size) {
  std::string failure;
  const bool writable = tv::CanStoreSettings(&failure);
  CopyOut(writable ? std::string() : failure, reason, size);
  return writable ? 1 : 0;
}
