#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "pc/carried_files.h"
#include "pc/dos_file.h"

namespace wellenfloh {
namespace {

// The carried file named name, as written first, then ignoring the case of
// letters, as DOS did; -1 if there is none.
int FindCarried(const std::string& name) {
  for (size_t n = 0; n < kCarriedFileCount; ++n) {
    if (name == kCarriedFiles[n].Name) return static_cast<int>(n);
  }
  for (size_t n = 0; n < kCarriedFileCount; ++n) {
    if (::strcasecmp(name.c_str(), kCarriedFiles[n].Name) == 0) return static_cast<int>(n);
  }
  return -1;
}

}  // namespace

// The page's program carries every file it opens; there is no folder to
// look in.
bool DosFile::OpenIn(const std::string& /*directory*/, const std::string& name) {
  fd_ = FindCarried(name);
  position_ = 0;
  return fd_ >= 0;
}

int64_t DosFile::Read(uint8_t* bytes, size_t size) {
  const CarriedFile& file = kCarriedFiles[fd_];
  const size_t done = std::min(size, file.Size - position_);
  std::memcpy(bytes, file.Bytes + position_, done);
  position_ += done;
  return static_cast<int64_t>(done);
}

void DosFile::Close() { fd_ = -1; }

}  // namespace wellenfloh
