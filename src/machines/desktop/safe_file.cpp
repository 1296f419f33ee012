/*
 * Writes go to a temporary file beside the target and reach the real name by a rename as the last
 * step, so a failure before it leaves the old file as it was. Reads go through one descriptor that
 * is checked with fstat before any byte is taken. Failures travel as errno values, which the word
 * functions turn into text, so each path saves errno before cleanup calls can change it.
 */
#include "machines/desktop/safe_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "machines/desktop/file_system.h"

namespace wellenfloh {

bool WriteFileSafely(const std::string& path, Existing existing,
                     const std::function<bool(std::FILE*)>& write, std::string& error) {
  std::string temporary;
  const int fd = CreateFileBeside(path, temporary);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    error = std::strerror(errno);
    ::close(fd);
    RemoveFile(temporary);
    return false;
  }
  // Cleared so that a write callback that fails without setting errno is not blamed on an older
  // error; a problem still 0 below becomes EIO.
  errno = 0;
  bool ok = write(file) && std::fflush(file) == 0 && SyncToDisk(fd);
  int problem = errno;
  // fclose also closes fd, and its own failure counts only if nothing failed earlier, so the first
  // cause is the one reported.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    problem = errno;
  }
  if (ok) {
    ok = existing == Existing::Replace ? RenameReplacing(temporary, path)
                                       : RenameKeeping(temporary, path);
    problem = errno;
  }
  if (!ok) {
    problem = problem != 0 ? problem : EIO;
    error = std::strerror(problem);
    RemoveFile(temporary);
    // Set again because removing the temporary file may change errno, and SaveTimeNamedFile tests
    // it for EEXIST to try the next name.
    errno = problem;
  }
  return ok;
}

std::FILE* OpenOutputFile(const std::string& path) {
  bool regular = false;
  const int fd = OpenToWrite(path, regular);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const int problem = errno;
    ::close(fd);
    errno = problem;
  }
  return file;
}

std::string OutputTroubleWords(int failure) {
  return failure == ENXIO ? "it is a named pipe that nobody reads" : std::strerror(failure);
}

ReadTrouble ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                          int& failure) {
  bytes.clear();
  const int fd = OpenToRead(path);
  if (fd < 0) {
    failure = errno;
    return failure == EISDIR ? ReadTrouble::Directory : ReadTrouble::Open;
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
  // A read may return less than asked, so it repeats until the end of the file or a full buffer: a
  // 10-byte file gets 11 bytes of room, reads 10, then 0 ends the loop.
  while (trouble == ReadTrouble::None && done < bytes.size()) {
    const auto n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
      trouble = ReadTrouble::Read;
    }
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // With a limit of 4096, a file that claimed 4096 bytes but yields 4097 is refused here, after
  // passing the size check above.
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

}  // namespace wellenfloh
