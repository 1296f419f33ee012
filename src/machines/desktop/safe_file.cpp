#include "machines/desktop/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace wellenfloh {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Renames without replacing a file that is there; where the file system
// cannot do that in one step, a hard link does the same.
int RenameKeeping(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}

// The temporary files are named after the process that writes them, so that
// one left by a process that was killed can be told from one still being
// written.
constexpr char kTemporaryPrefix[] = ".wellenfloh-";

std::string TemporaryTemplate(const std::string& folder) {
  return folder + "/" + kTemporaryPrefix + std::to_string(::getpid()) + "-XXXXXX";
}

bool WriterIsGone(const char* name) {
  const char* pid = name + sizeof kTemporaryPrefix - 1;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(pid, &end, 10);
  if (end == pid || *end != '-' || errno != 0 || number <= 0) return false;
  return ::kill(static_cast<pid_t>(number), 0) != 0 && errno == ESRCH;
}

// What an earlier writer left when it was killed before it could clean up.
void RemoveStrayTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strncmp(entry->d_name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) == 0 &&
        WriterIsGone(entry->d_name)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// The rename reaches the disk only with its folder.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool WriteFileSafely(const std::string& path, Existing existing,
                     const std::function<bool(std::FILE*)>& write, std::string& error) {
  const std::string folder = FolderOf(path);
  RemoveStrayTemporaries(folder);
  std::string temporary = TemporaryTemplate(folder);
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // mkostemp makes the file for the user alone; a finished file gets the
  // permissions any new file of the user would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  errno = 0;
  bool ok = write(file) && std::fflush(file) == 0 && ::fsync(fd) == 0;
  int problem = errno;
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    problem = errno;
  }
  if (ok) {
    const int renamed = existing == Existing::Replace
                            ? ::rename(temporary.c_str(), path.c_str())
                            : RenameKeeping(temporary.c_str(), path.c_str());
    ok = renamed == 0;
    problem = errno;
    if (ok) SyncFolder(folder);
  }
  if (!ok) {
    problem = problem != 0 ? problem : EIO;
    error = std::strerror(problem);
    ::unlink(temporary.c_str());
    errno = problem;
  }
  return ok;
}

ReadTrouble ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                          int& failure) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    failure = errno;
    return ReadTrouble::Open;
  }
  struct stat info {};
  ReadTrouble trouble = ReadTrouble::None;
  if (::fstat(fd, &info) != 0) {
    failure = errno;
    trouble = ReadTrouble::Read;
  } else if (S_ISDIR(info.st_mode)) {
    trouble = ReadTrouble::Directory;
  } else if (!S_ISREG(info.st_mode)) {
    trouble = ReadTrouble::NotRegular;
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    trouble = ReadTrouble::TooLarge;
  }
  // One byte more than the file claims tells a file that grew meanwhile.
  bytes.resize(trouble == ReadTrouble::None ? static_cast<size_t>(info.st_size) + 1 : 0);
  size_t done = 0;
  while (trouble == ReadTrouble::None && done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
      trouble = ReadTrouble::Read;
    }
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  if (trouble == ReadTrouble::None && done > limit) trouble = ReadTrouble::TooLarge;
  bytes.resize(trouble == ReadTrouble::None ? done : 0);
  return trouble;
}

std::string ReadTroubleWords(ReadTrouble trouble, int failure, const char* tooLarge) {
  switch (trouble) {
    case ReadTrouble::None:
      return "";
    case ReadTrouble::Directory:
      return "it is a directory";
    case ReadTrouble::NotRegular:
      return "it is not a regular file";
    case ReadTrouble::TooLarge:
      return tooLarge;
    case ReadTrouble::Open:
    case ReadTrouble::Read:
      break;
  }
  return std::strerror(failure);
}

bool MakeFolders(const std::string& dir, std::string& error) {
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = slash == std::string::npos ? dir : dir.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    error = dir + ": not a folder";
    return false;
  }
  return true;
}

}  // namespace wellenfloh
