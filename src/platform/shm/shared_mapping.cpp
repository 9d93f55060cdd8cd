#include "platform/shm/shared_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace tv {
namespace {

bool IsPlainNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

}  // namespace

// A POSIX shared memory name is one path component after its leading '/'. Every character
// outside [A-Za-z0-9_-] becomes %XX, so distinct names stay distinct and none can climb out of
// the shared memory directory.
std::string SharedMapping::HostName(const char* name) {
  const char* chosen = std::getenv("TAVRO_SHM_NAME");
  if (chosen == nullptr || chosen[0] == '\0') chosen = name;
  if (chosen == nullptr || chosen[0] == '\0') return {};
  static const char kHex[] = "0123456789ABCDEF";
  std::string host = "/";
  for (const char* p = chosen; *p != '\0'; ++p) {
    if (IsPlainNameChar(*p)) {
      host += *p;
    } else {
      const auto byte = static_cast<unsigned char>(*p);
      host += '%';
      host += kHex[byte >> 4];
      host += kHex[byte & 0x0F];
    }
  }
  if (host.size() - 1 > NAME_MAX) return {};
  return host;
}

namespace {

// Opens the host object and takes a shared lock on it, which waits while the last user of an
// object of that name removes it. The object is the one the name still refers to once the lock
// is held (a removed one may have been opened just before its removal, or replaced since), so a
// removed object is never used. -1 when there is none and none may be created.
int OpenLocked(const std::string& host, int flags) {
  for (;;) {
    const int fd = shm_open(host.c_str(), flags, S_IRUSR | S_IWUSR);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_SH) != 0) {
      if (errno != EINTR) {
        close(fd);
        return -1;
      }
    }
    struct stat locked {};
    struct stat named {};
    const int again = shm_open(host.c_str(), O_RDWR, 0);
    const bool same = again >= 0 && fstat(fd, &locked) == 0 && fstat(again, &named) == 0 &&
                      locked.st_dev == named.st_dev && locked.st_ino == named.st_ino;
    if (again >= 0) close(again);
    if (same) return fd;
    close(fd);
  }
}

}  // namespace

std::unique_ptr<SharedMapping> SharedMapping::Map(const char* name, std::size_t createSize) {
  std::string host = HostName(name);
  if (host.empty()) return nullptr;
  const int fd = OpenLocked(host, O_RDWR | (createSize > 0 ? O_CREAT : 0));
  if (fd < 0) return nullptr;

  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  // A new object has size 0. Another process creating the same name at the same moment may also
  // see 0 and extend it to the same size, which changes nothing; an object that already has its
  // size keeps it and its contents.
  if (ok && info.st_size == 0 && createSize > 0) {
    ok = ftruncate(fd, static_cast<off_t>(createSize)) == 0 && fstat(fd, &info) == 0;
  }
  void* view = MAP_FAILED;
  if (ok && info.st_size > 0) {
    view = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE, MAP_SHARED,
                fd, 0);
  }
  if (view == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  return std::unique_ptr<SharedMapping>(
      new SharedMapping(std::move(host), fd, view, static_cast<std::size_t>(info.st_size)));
}

std::unique_ptr<SharedMapping> SharedMapping::Open(const char* name) { return Map(name, 0); }

std::unique_ptr<SharedMapping> SharedMapping::OpenOrCreate(const char* name, std::size_t size) {
  if (size == 0) return nullptr;
  return Map(name, size);
}

SharedMapping::~SharedMapping() {
  munmap(view_, size_);
  // Giving up the shared lock first lets two last users leaving together not hold each other
  // off: whichever asks second finds the object free. One that arrives meanwhile keeps it.
  flock(fd_, LOCK_UN);
  if (flock(fd_, LOCK_EX | LOCK_NB) == 0) shm_unlink(host_.c_str());
  close(fd_);
}

}  // namespace tv
