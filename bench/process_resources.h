#pragma once
// What a soak run watches of its own process: resident memory, open descriptors and threads, read
// from /proc, and a line that prints them.
#include <dirent.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace bench {

struct ProcessResources {
  int64_t rssKiB = 0;
  int64_t trimmedRssKiB = 0;  // once the allocator gave back the freed memory it could
  int64_t heapKiB = 0;        // allocated and not freed, whatever the allocator keeps besides
  int descriptors = 0;
  int threads = 0;
};

// The value of one "Name:   123 kB" line of /proc/self/status, -1 when missing.
inline int64_t StatusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) {
      return std::stoll(line.substr(name.size() + 1));
    }
  }
  return -1;
}

// Open descriptors, not counting the one this count opens for itself.
inline int OpenDescriptors() {
  DIR* directory = opendir("/proc/self/fd");
  if (directory == nullptr) return -1;
  int entries = 0;
  while (const dirent* entry = readdir(directory)) {
    if (entry->d_name[0] != '.') ++entries;
  }
  closedir(directory);
  return entries - 1;
}

inline int64_t HeapInUseKiB() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<int64_t>((heap.uordblks + heap.hblkhd) / 1024);
}

// Trims the allocator (malloc_trim) between the two readings of the resident memory.
inline ProcessResources MeasureProcess() {
  ProcessResources resources;
  resources.rssKiB = StatusField("VmRSS");
  malloc_trim(0);
  resources.trimmedRssKiB = StatusField("VmRSS");
  resources.heapKiB = HeapInUseKiB();
  resources.descriptors = OpenDescriptors();
  resources.threads = static_cast<int>(StatusField("Threads"));
  return resources;
}

inline void PrintResources(const char* when, const ProcessResources& resources) {
  std::printf(
      "  %-22s RSS %6.1f MiB (trimmed %6.1f)  heap in use %6.1f MiB  descriptors %3d  "
      "threads %3d\n",
      when, static_cast<double>(resources.rssKiB) / 1024.0,
      static_cast<double>(resources.trimmedRssKiB) / 1024.0,
      static_cast<double>(resources.heapKiB) / 1024.0, resources.descriptors, resources.threads);
}

}  // namespace bench
