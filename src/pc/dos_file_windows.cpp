#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "pc/dos_file.h"
#include "pc/wide_text.h"

namespace wellenfloh {

// Windows looks names up ignoring the case of letters itself. Its own
// separators and the colon of drives and file streams would lead out of the
// directory; devices (CON, NUL) and pipes are no regular files.
bool DosFile::OpenIn(const std::string& directory, const std::string& name) {
  if (name.find_first_of("\\:") != std::string::npos) return false;
  const std::string path = (directory.empty() ? std::string(".") : directory) + "/" + name;
  HANDLE file = CreateFileW(Widened(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(file) != FILE_TYPE_DISK ||
      (fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY)) < 0) {
    CloseHandle(file);
    fd_ = -1;
    return false;
  }
  return true;
}

int64_t DosFile::Read(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const int n =
        _read(fd_, bytes + done, static_cast<unsigned>(std::min<size_t>(size - done, INT_MAX)));
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

void DosFile::Close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

}  // namespace wellenfloh
