#include "pc/dos_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/services.h"

namespace wellenfloh {
namespace {

int OpenRegularFile(const std::string& path) {
  // Without O_NONBLOCK the open of a named pipe would wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
int OpenIgnoringCase(const std::string& name) {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return -1;
  int fd = -1;
  for (const dirent* entry; fd < 0 && (entry = ::readdir(dir)) != nullptr;) {
    if (name != entry->d_name && ::strcasecmp(entry->d_name, name.c_str()) == 0) {
      fd = OpenRegularFile(entry->d_name);
    }
  }
  ::closedir(dir);
  return fd;
}

}  // namespace

DosFile::~DosFile() { Close(); }

bool DosFile::Reset(std::string_view name) {
  Close();
  const std::string path(name);
  // A name is a plain file name in the current directory, nothing else.
  if (path.empty() || path.find('/') != std::string::npos) return false;
  fd_ = OpenRegularFile(path);
  if (fd_ < 0) fd_ = OpenIgnoringCase(path);
  return fd_ >= 0;
}

uint16_t DosFile::BlockRead(ImageBlock buffer, uint16_t records) {
  const int64_t done = Read(buffer.Bytes, std::min<size_t>(size_t{records} * kRecordBytes, buffer.Size));
  if (done < 0) RunError(kRunErrorDiskRead);
  return static_cast<uint16_t>((done + kRecordBytes - 1) / kRecordBytes);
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
