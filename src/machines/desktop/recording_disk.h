#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "machines/recording/recording_file.h"

namespace wellenfloh {

// Reads the recording in path; false with a one-line reason in error (as
// ParseRecording words it, or "is a directory", "is too large to be a
// WELLENFLOH recording", ...) if there is none to replay. The file's bytes,
// as they were read, go to file if it is given.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error,
                   std::vector<uint8_t>* file = nullptr);
// The file in path as it stands, if it holds a recording that ReadRecording
// would take.
bool ReadRecordingBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// Writes a recording to a file as the run goes, so that whatever becomes of
// the program the file holds the run up to its last frame. The file is
// written under a new name beside it and takes its place once it holds a
// frame: until then nothing of the user's is touched, and a link there is
// replaced, never written through. The first failure (a full disk, or the
// recording reaching kLargestRecording) stops the writing and leaves what
// was written.
class RecordingFileWriter {
 public:
  RecordingFileWriter() = default;
  ~RecordingFileWriter();
  RecordingFileWriter(const RecordingFileWriter&) = delete;
  RecordingFileWriter& operator=(const RecordingFileWriter&) = delete;

  // Creates the temporary file for path; false with the reason in error if
  // it cannot be, or if a directory or a device stands at path.
  bool Open(const std::string& path, std::string& error);
  // Appends what recording holds past what was written; false once writing
  // has failed, with the reason in Error().
  bool Write(const RecordingEncoder& recording);
  // Whether the file stands at its path, with a frame in it.
  bool InPlace() const { return inPlace_; }
  // The frames the file holds whole.
  int64_t Frames() const { return frames_; }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 private:
  void Fail(int failure);
  void Close();

  int fd_ = -1;
  std::string path_;
  std::string temporary_;
  std::string error_;
  size_t written_ = 0;
  int64_t frames_ = 0;
  std::chrono::steady_clock::time_point synced_;
  bool inPlace_ = false;
};

// Saves the recording so far as a new file in folder, named by when; the
// path, or nothing with why in error and errno.
std::optional<std::string> SaveRecording(const std::string& folder, const std::tm& when,
                                         const RecordingEncoder& recording, std::string& error);

}  // namespace wellenfloh
