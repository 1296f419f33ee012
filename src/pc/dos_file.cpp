#include "pc/dos_file.h"

#include <algorithm>
#include <string>
#include <utility>

#include "pc/services.h"

namespace wellenfloh {
namespace {

std::string& FileDirectory() {
  static std::string directory;  // empty: the current directory
  return directory;
}

}  // namespace

void SetFileDirectory(std::string directory) { FileDirectory() = std::move(directory); }

DosFile::~DosFile() { Close(); }

bool DosFile::Reset(std::string_view name) {
  Close();
  const std::string plain(name);
  // A name is a plain file name in the file directory, nothing else: no
  // folder part, and nothing that leads out of it.
  if (plain.empty() || plain == "." || plain == ".." || plain.find('/') != std::string::npos ||
      plain.find('\0') != std::string::npos) {
    return false;
  }
  return OpenIn(FileDirectory(), plain);
}

uint16_t DosFile::BlockRead(ImageBlock buffer, uint16_t records) {
  const int64_t done =
      Read(buffer.Bytes, std::min<size_t>(size_t{records} * kRecordBytes, buffer.Size));
  if (done < 0) RunError(kRunErrorDiskRead);
  return static_cast<uint16_t>((done + kRecordBytes - 1) / kRecordBytes);
}

}  // namespace wellenfloh
