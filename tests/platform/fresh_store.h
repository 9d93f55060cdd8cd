#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scoped_env.h"
#include "support/isolation.h"

namespace tavro::test {

// Points TAVRO_REGISTRY at an empty settings store of the given name in this process's scratch
// directory for the lifetime of the object; a store left there by an earlier run is removed.
class FreshStore {
 public:
  explicit FreshStore(const std::string& name)
      : path_(ProcessTempDir() + "/" + name + ".sqlite"), env_("TAVRO_REGISTRY", path_) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_ + suffix);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  ScopedEnv env_;
};

// A store named after the running test.
inline std::string CurrentTestName() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return name;
}

}  // namespace tavro::test
