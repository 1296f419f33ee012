#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/dos_file.h"

namespace wellenfloh {
namespace {

// The directory, opened for the lookups of one open; -1 if it is gone.
int OpenDirectory(const std::string& directory) {
  return ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// name is a plain file name (no folder part), opened inside dir only.
int OpenRegularFile(int dir, const char* name) {
  // Without O_NONBLOCK the open of a named pipe would wait for a writer.
  const int fd = ::openat(dir, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The first regular file whose name equals name apart from the case of
// letters; name itself has been tried already.
int OpenIgnoringCase(int dir, const std::string& name) {
  // The listing reads through a copy of dir, which closedir closes.
  const int listed = ::dup(dir);
  if (listed < 0) return -1;
  DIR* entries = ::fdopendir(listed);
  if (entries == nullptr) {
    ::close(listed);
    return -1;
  }
  int fd = -1;
  for (const dirent* entry; fd < 0 && (entry = ::readdir(entries)) != nullptr;) {
    if (name != entry->d_name && ::strcasecmp(entry->d_name, name.c_str()) == 0) {
      fd = OpenRegularFile(dir, entry->d_name);
    }
  }
  ::closedir(entries);
  return fd;
}

}  // namespace

// As written first, then ignoring the case of letters, as DOS did.
bool DosFile::OpenIn(const std::string& directory, const std::string& name) {
  const int dir = OpenDirectory(directory);
  if (dir < 0) return false;
  fd_ = OpenRegularFile(dir, name.c_str());
  if (fd_ < 0) fd_ = OpenIgnoringCase(dir, name);
  ::close(dir);
  return fd_ >= 0;
}

int64_t DosFile::Read(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void DosFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace wellenfloh
