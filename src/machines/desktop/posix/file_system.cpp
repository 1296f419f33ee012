#include "machines/desktop/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "machines/desktop/safe_file.h"

namespace wellenfloh {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The files made beside another are locked by the process that writes them
// for as long as it has them open, so that one a killed writer left can be
// told from one still being written by any process: the number in the name
// (the writer's, for the curious) means nothing to a process in another
// container, or on another machine sharing the folder.
constexpr char kTemporaryPrefix[] = ".wellenfloh-";
// A file younger than this may be between its making and its lock.
constexpr time_t kStraySeconds = 10;

bool LooksTemporary(const char* name) {
  if (std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) return false;
  const char* number = name + sizeof kTemporaryPrefix - 1;
  const char* end = number;
  while (*end >= '0' && *end <= '9') ++end;
  return end != number && *end == '-';
}

// Whether nobody holds the file locked, and nobody has written it of late.
bool WriterIsGone(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool gone = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    info.st_mtime + kStraySeconds <= std::time(nullptr) &&
                    ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return gone;
}

// What an earlier writer left when it was killed before it could clean up.
void RemoveStrayTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (LooksTemporary(entry->d_name) && WriterIsGone(::dirfd(dir), entry->d_name)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

// A rename reaches the disk only with its folder.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int OpenToRead(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

int OpenToWrite(const std::string& path, bool& regular) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  // Writes wait again once the file is open.
  if (::fstat(fd, &info) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    const int problem = errno;
    ::close(fd);
    errno = problem;
    return -1;
  }
  regular = S_ISREG(info.st_mode);
  return fd;
}

// Those of its kind beside it whose writer is gone are removed first.
int CreateFileBeside(const std::string& path, std::string& temporary) {
  const std::string folder = FolderOf(path);
  RemoveStrayTemporaries(folder);
  temporary = folder + "/" + kTemporaryPrefix + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Where the file system has no locks the file is never taken for a stray.
  ::flock(fd, LOCK_EX | LOCK_NB);
  // mkostemp makes the file for the user alone; a finished file gets the
  // permissions any new file of the user would.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  return fd;
}

bool SyncToDisk(int fd) { return ::fsync(fd) == 0; }

bool RenameReplacing(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  SyncFolder(FolderOf(to));
  return true;
}

// Where the file system cannot rename without replacing in one step, a hard
// link does the same.
bool RenameKeeping(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
  }
  SyncFolder(FolderOf(to));
  return true;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

std::string LinkTarget(const std::string& path) {
  // As many links as the kernel follows in one name.
  constexpr int kMostLinks = 40;
  std::string at = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::array<char, 4096> target{};
    const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return at;
    const std::string next(target.data(), static_cast<size_t>(n));
    at = next[0] == '/' ? next : FolderOf(at) + "/" + next;
  }
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t FreeSpaceBeside(const std::string& path) {
  struct statvfs info {};
  if (::statvfs(FolderOf(path).c_str(), &info) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool IsDeviceOrPipe(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode) &&
         !S_ISDIR(info.st_mode);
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
  if (!IsFolder(dir)) {
    error = dir + ": not a folder";
    return false;
  }
  return true;
}

std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  const std::string program(path.data(), static_cast<size_t>(n));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string{} : program.substr(0, slash + 1);
}

}  // namespace wellenfloh
