#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace fuzz {

// A scratch file of this process's own, rewritten with each input: the loaders under test read
// files by name.
class ScratchFile {
 public:
  ScratchFile() {
    char pattern[] = "/tmp/tavro-fuzz-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) std::abort();
    close(fd);
    path_ = pattern;
  }
  ~ScratchFile() { unlink(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the content by data; the name of the file.
  const char* Hold(const uint8_t* data, std::size_t size) {
    const int fd = open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path_.c_str();
  }
  const char* Name() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Takes bytes off the front of the input as small numbers, 0 once it is used up.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  unsigned Take(unsigned limit) {
    if (size_ == 0 || limit == 0) return 0;
    --size_;
    return *data_++ % limit;
  }
  const uint8_t* Rest() const { return data_; }
  std::size_t RestSize() const { return size_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
};

}  // namespace fuzz
