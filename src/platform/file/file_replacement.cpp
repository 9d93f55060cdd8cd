#include "platform/file/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tv {
namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the process's umask
constexpr int kNameAttempts = 100;

// The final name behind a symbolic link (the file it points to, which need not exist yet);
// name itself otherwise.
std::string ResolvedName(const char* name) {
  struct stat info {};
  if (lstat(name, &info) != 0 || !S_ISLNK(info.st_mode)) return name;
  char target[PATH_MAX];
  const ssize_t length = readlink(name, target, sizeof target - 1);
  if (length <= 0) return name;
  target[length] = '\0';
  const std::string linkName = name;
  const std::size_t slash = linkName.rfind('/');
  if (target[0] == '/' || slash == std::string::npos) return target;
  return linkName.substr(0, slash + 1) + target;
}

// "<folder>/.<file>.<pid>-<n>.tmp", made anew with O_EXCL so that no other file is taken over,
// with the mode given (an existing file's) or that of a new file. Empty when none can be made.
std::string MakeTemporary(const std::string& finalName, std::optional<mode_t> mode) {
  static std::atomic<unsigned> counter{0};
  const std::size_t slash = finalName.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : finalName.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? finalName : finalName.substr(slash + 1);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = folder + "." + file + "." + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".tmp";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) {
      // open narrowed the mode by the umask; an existing file's own mode is kept as it was.
      if (mode) fchmod(fd, *mode);
      close(fd);
      return name;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

}  // namespace

FileReplacement::FileReplacement(const char* name) {
  if (name == nullptr || name[0] == '\0') return;
  m_finalName = ResolvedName(name);
  struct stat info {};
  if (stat(m_finalName.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    // A directory is refused by the writer's own open, as before.
    m_writeName = m_finalName;
    return;
  }
  std::optional<mode_t> mode;
  if (stat(m_finalName.c_str(), &info) == 0) {
    m_hold = FileHandle::OpenForHolding(m_finalName.c_str());
    if (!m_hold.IsOpen()) return;
    mode = info.st_mode & 07777;
  }
  m_writeName = MakeTemporary(m_finalName, mode);
  m_bTemporary = !m_writeName.empty();
}

FileReplacement::~FileReplacement() {
  if (m_bTemporary) unlink(m_writeName.c_str());
}

bool FileReplacement::Commit(bool written) {
  if (!m_bTemporary) return written && !m_writeName.empty();
  m_bTemporary = false;
  if (written && rename(m_writeName.c_str(), m_finalName.c_str()) == 0) {
    m_hold.Close();
    return true;
  }
  unlink(m_writeName.c_str());
  return false;
}

}  // namespace tv
