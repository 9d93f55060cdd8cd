#include <gtest/gtest.h>

#include <sys/mman.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "isolation.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tavro::test::IsolateProcess();
  const int result = RUN_ALL_TESTS();
  // Leave nothing behind: the scratch directory and this process's shared table.
  shm_unlink((std::string("/") + std::getenv("TAVRO_SHM_NAME")).c_str());
  std::error_code ignored;
  std::filesystem::remove_all(tavro::test::ProcessTempDir(), ignored);
  return result;
}
