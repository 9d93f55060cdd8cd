/*
 * Works out the store's path from the environment anew on each call, without touching the disk.
 */
#include <cstdlib>
#include <string>

#include "platform/settings/settings_store.h"

namespace tv {
namespace {

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

std::string SettingsStorePath() {
  if (const char* path = NonEmptyEnv("TAVRO_REGISTRY")) return path;
  if (const char* config = NonEmptyEnv("XDG_CONFIG_HOME"))
    return std::string(config) + "/tavro/registry.sqlite";
  if (const char* home = NonEmptyEnv("HOME"))
    return std::string(home) + "/.config/tavro/registry.sqlite";
  // None of the three variables holds a non-empty value, so the caller gets an empty path.
  return {};
}

}  // namespace tv
