#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/image_block.h"

namespace wellenfloh {

// DOS file access as the game uses it: open for reading in records of 128
// bytes, read records into a buffer, close.
constexpr uint16_t kRecordBytes = 128;

// The folder the program's files are opened in, as DOS's current directory
// was: the process's current directory unless the program that runs the game
// names another before it starts. An installed game keeps its sprite files
// apart from wherever it was started.
void SetFileDirectory(std::string directory);

class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Opens name in the file directory: as written first, then ignoring the
  // case of letters. false when there is no such regular file to read.
  bool Reset(std::string_view name);
  // Reads up to records records into buffer, the last partial record
  // included, never more bytes than buffer holds. A read failure is the
  // run-time's fatal disk read error. Returns the records read.
  uint16_t BlockRead(ImageBlock buffer, uint16_t records);
  // Reads up to size bytes, as many as there are; -1 on a read failure,
  // which here is no run-time error.
  int64_t Read(uint8_t* bytes, size_t size);
  void Close();

 private:
  // Opens the plain file name (no folder part) inside directory only, if it
  // is a regular file: as the system underneath looks names up.
  bool OpenIn(const std::string& directory, const std::string& name);

  // The open file: a descriptor, or in the browser the carried file's
  // index and how far it has been read.
  int fd_ = -1;
  size_t position_ = 0;
};

}  // namespace wellenfloh
