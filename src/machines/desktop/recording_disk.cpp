#include "machines/desktop/recording_disk.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"
#include "machines/desktop/time_named_file.h"

namespace wellenfloh {
namespace {

// The largest recording, in the words of a message.
std::string LargestRecordingWords() { return std::to_string(kLargestRecording >> 20) + " MiB"; }

// The time between the times the file is made to last through a power cut:
// more often would only wait on the disk. Wall time, so that a run in
// virtual time (the sim's) is not held up by the disk every few frames.
constexpr std::chrono::seconds kTimeBetweenSyncs{10};

// The whole file, if it is a regular file of a sensible size.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  int failure = 0;
  const ReadTrouble trouble = ReadWholeFile(path, kLargestRecording, bytes, failure);
  const std::string tooLarge =
      "it is larger than " + LargestRecordingWords() + ", too large to be a WELLENFLOH recording";
  error = ReadTroubleWords(trouble, failure, tooLarge.c_str());
  return trouble == ReadTrouble::None;
}

// A write may take only part of the buffer, so the loop moves on by what was taken; an interrupted
// call is simply repeated.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller to report.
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

bool ReadRecordingBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  Recording recording;
  return ReadWhole(path, bytes, error) &&
         ParseRecording(bytes.data(), bytes.size(), recording, error);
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

// A failure of 0 becomes EIO, so that the error is about a real failure: Failed() goes by whether
// error_ has text.
void RecordingFileWriter::Fail(int failure) {
  error_ = std::strerror(failure != 0 ? failure : EIO);
  Close();
}

void RecordingFileWriter::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  // After the rename the temporary name no longer belongs to this writer, so only a file that
  // never got into place is removed.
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
  frames_ = recording.Frames();
  const auto now = std::chrono::steady_clock::now();
  const bool last = recording.Ended() || recording.Full();
  if (!inPlace_ && recording.Frames() > 0) {
    // In place only once it holds a frame, and only with its bytes on the disk.
    if (!SyncToDisk(fd_) || !RenameReplacing(temporary_, path_)) {
      Fail(errno);
      return false;
    }
    inPlace_ = true;
    synced_ = now;
  } else if (inPlace_ && (last || now - synced_ >= kTimeBetweenSyncs)) {
    SyncToDisk(fd_);
    synced_ = now;
  }
  if (recording.Full()) {
    error_ = "it has reached " + LargestRecordingWords() + ", the largest a recording may be";
    Close();
    return false;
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
