#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A settings store and shared device table of the benchmark's own, in a temporary folder named
// after it and the process, so the user's stay untouched; both go when this does. Made before
// the first camera is opened.
class IsolatedSettings {
 public:
  explicit IsolatedSettings(const std::string& name)
      : m_folder(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_folder);
    setenv("TAVRO_REGISTRY", (m_folder / "registry.sqlite").c_str(), 1);
    setenv("TAVRO_SHM_NAME", m_folder.filename().c_str(), 1);
  }
  ~IsolatedSettings() {
    shm_unlink(("/" + m_folder.filename().string()).c_str());
    std::filesystem::remove_all(m_folder);
  }
  IsolatedSettings(const IsolatedSettings&) = delete;
  IsolatedSettings& operator=(const IsolatedSettings&) = delete;

  // Where the benchmark may keep files of its own.
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
};
