#include "machines/desktop/recording_disk.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"
#include "machines/desktop/time_named_file.h"

namespace wellenfloh {
namespace {

// About ten seconds of play between the times the file is made to last
// through a power cut; more often would only wait on the disk.
constexpr int64_t kFramesBetweenSyncs = 60;

// The whole file, if it is a regular file of a sensible size.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  int failure = 0;
  const ReadTrouble trouble = ReadWholeFile(path, kLargestRecording, bytes, failure);
  error = ReadTroubleWords(trouble, failure, "it is too large to be a WELLENFLOH recording");
  return trouble == ReadTrouble::None;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadRecording(const std::string& path, Recording& recording, std::string& error,
                   std::vector<uint8_t>* file) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes, error) ||
      !ParseRecording(bytes.data(), bytes.size(), recording, error)) {
    return false;
  }
  if (file != nullptr) *file = std::move(bytes);
  return true;
}

RecordingFileWriter::~RecordingFileWriter() { Close(); }

bool RecordingFileWriter::Open(const std::string& path, std::string& error) {
  if (IsFolder(path) || IsDeviceOrPipe(path)) {
    error = IsFolder(path) ? "it is a directory" : "it is not a regular file";
    return false;
  }
  fd_ = CreateFileBeside(path, temporary_);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void RecordingFileWriter::Fail(int failure) {
  error_ = std::strerror(failure != 0 ? failure : EIO);
  Close();
}

void RecordingFileWriter::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  if (!inPlace_) RemoveFile(temporary_);
}

bool RecordingFileWriter::Write(const RecordingEncoder& recording) {
  if (fd_ < 0) return !Failed();
  const std::vector<uint8_t>& bytes = recording.Bytes();
  if (!WriteAll(fd_, bytes.data() + written_, bytes.size() - written_)) {
    Fail(errno);
    return false;
  }
  written_ = bytes.size();
  const bool syncDue =
      recording.Ended() || recording.Frames() - syncedFrames_ >= kFramesBetweenSyncs;
  if (!inPlace_ && recording.Frames() > 0) {
    // In place only once it holds a frame, and only with its bytes on the disk.
    if (!SyncToDisk(fd_) || !RenameReplacing(temporary_, path_)) {
      Fail(errno);
      return false;
    }
    inPlace_ = true;
    syncedFrames_ = recording.Frames();
  } else if (inPlace_ && syncDue) {
    SyncToDisk(fd_);
    syncedFrames_ = recording.Frames();
  }
  if (recording.Ended()) Close();
  return true;
}

std::optional<std::string> SaveRecording(const std::string& folder, const std::tm& when,
                                         const RecordingEncoder& recording, std::string& error) {
  const std::vector<uint8_t>& bytes = recording.Bytes();
  return SaveTimeNamedFile(
      folder, when, "wfr",
      [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      },
      error);
}

}  // namespace wellenfloh
