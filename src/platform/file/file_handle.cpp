#include "platform/file/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>
#include <climits>

#include <utility>

namespace tv {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask

// Takes a regular file for this descriptor alone, as an open without sharing does; the
// descriptor is closed when another one holds the file. Devices (a terminal, /dev/null) are
// shared by every program and are not locked. *info receives what the file is.
int TakeExclusively(int fd, struct stat* info) {
  if (fd < 0) return -1;
  if (fstat(fd, info) != 0 || S_ISDIR(info->st_mode)) {
    close(fd);
    return -1;
  }
  if (S_ISREG(info->st_mode) && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// An existing file, truncated only once it is ours: a file another handle holds stays intact.
int OpenExistingTruncated(const char* name) {
  struct stat info {};
  const int fd = TakeExclusively(open(name, O_WRONLY | O_CLOEXEC), &info);
  if (fd >= 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

FileHandle::~FileHandle() { Close(); }

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

FileHandle FileHandle::OpenForWriting(const char* name) {
  if (!name || !*name) return {};
  int fd = OpenExistingTruncated(name);
  if (fd < 0) {
    struct stat info {};
    fd = TakeExclusively(open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode), &info);
  }
  return fd < 0 ? FileHandle{} : FileHandle(fd, 0);
}

FileHandle FileHandle::OpenForHolding(const char* name) {
  if (!name || !*name) return {};
  struct stat info {};
  const int fd = TakeExclusively(open(name, O_RDONLY | O_CLOEXEC), &info);
  return fd < 0 ? FileHandle{} : FileHandle(fd, 0);
}

FileHandle FileHandle::OpenForReading(const char* name) {
  if (!name || !*name) return {};
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever if none comes.
  const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    if (fd >= 0) close(fd);
    return {};
  }
  if (TakeExclusively(fd, &info) < 0) return {};
  return FileHandle(fd, static_cast<uint64_t>(info.st_size));
}

bool FileHandle::Write(const void* data, std::size_t bytes) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = write(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

bool FileHandle::WriteRuns(const uint8_t* first, std::ptrdiff_t step, std::size_t runBytes,
                           int count) {
  if (fd_ < 0) return false;
  if (runBytes == 0) return true;
  iovec parts[IOV_MAX];
  int next = 0;          // the first run not yet handed to the system
  std::size_t done = 0;  // bytes of that run already written
  while (next < count) {
    int parted = 0;
    for (int i = next; i < count && parted < IOV_MAX; ++i, ++parted) {
      const std::size_t skip = i == next ? done : 0;
      parts[parted].iov_base = const_cast<uint8_t*>(first + i * step + skip);
      parts[parted].iov_len = runBytes - skip;
    }
    ssize_t n = writev(fd_, parts, parted);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // Past the runs written whole, into the one the system stopped in.
    for (n += static_cast<ssize_t>(done); n >= static_cast<ssize_t>(runBytes);
         n -= static_cast<ssize_t>(runBytes)) {
      ++next;
    }
    done = static_cast<std::size_t>(n);
  }
  return true;
}

bool FileHandle::TruncateTo(uint64_t size) {
  if (fd_ < 0) return false;
  return ftruncate(fd_, static_cast<off_t>(size)) == 0 &&
         lseek(fd_, static_cast<off_t>(size), SEEK_SET) == static_cast<off_t>(size);
}

bool FileHandle::WriteAt(uint64_t offset, const void* data, std::size_t bytes) {
  if (fd_ < 0) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  while (bytes > 0) {
    const ssize_t n = pwrite(fd_, p, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    offset += static_cast<uint64_t>(n);
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

int64_t FileHandle::Read(void* data, std::size_t bytes) {
  if (fd_ < 0) return -1;
  auto* p = static_cast<uint8_t*>(data);
  int64_t total = 0;
  while (bytes > 0) {
    const ssize_t n = read(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    p += n;
    total += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return total;
}

bool FileHandle::Close() {
  if (fd_ < 0) return true;
  const int fd = std::exchange(fd_, -1);
  size_ = 0;
  // The descriptor is gone after close whatever it returns; EINTR does not mean "try again".
  return close(fd) == 0;
}

}  // namespace tv
