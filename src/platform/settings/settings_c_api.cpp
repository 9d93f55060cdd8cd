#include "tavro/platform.h"

#include "platform/settings/settings_store.h"

// The settings calls applications make directly; they leave the platform library with C names.
#define TV_PUBLIC extern "C" __attribute__((visibility("default")))

TV_PUBLIC int TvRegSetDword(const char* key, const char* name, uint32_t value) {
  if (key == nullptr) return 0;
  const std::unique_ptr<tv::RegKey> regKey = tv::RegKey::Create(key);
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
