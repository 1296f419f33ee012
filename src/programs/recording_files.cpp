/*
 * Connects recordings with files for the programs and puts trouble into words on stderr. Loading
 * warns about a different version or sprites but still returns the recording. Saving works block
 * by block: the recorder calls back with what it has so far, and the writer puts it in the file.
 */
#include "programs/recording_files.h"

#include "machines/shared/stderr_line.h"

#include "programs/recorded_runs.h"

namespace wellenfloh {

std::optional<Recording> LoadRecording(const std::string& path, const char* program,
                                       std::vector<uint8_t>* file) {
  Recording recording;
  std::string error;
  if (!ReadRecording(path, recording, error, file)) {
    SayOnStderr(program, "cannot replay " + path + ": " + error);
    return std::nullopt;
  }
  WarnIfRecordedOtherwise(recording, path, program);
  return recording;
}

bool RecordingToFile::Open(const std::string& path) {
  std::string error;
  if (!writer_.Open(path, error)) {
    SayOnStderr(program_, "cannot record to " + path + ": " + error);
    return false;
  }
  path_ = path;
  // The callback holds this, so the object must neither move nor be destroyed while the recorder
  // can still hand over blocks.
  recorder_.OnBlock([this](const RecordingEncoder& recording) { Write(recording); });
  return true;
}

void RecordingToFile::Write(const RecordingEncoder& recording) {
  // Once the writer has failed, later blocks stop here, which keeps the message to one.
  if (writer_.Failed() || writer_.Write(recording)) return;
  if (writer_.InPlace()) {
    SayOnStderr(program_, "cannot write the recording " + path_ + " (" + writer_.Error() +
                              "); it holds the game up to frame " +
                              std::to_string(writer_.Frames()));
  } else {
    SayOnStderr(program_, "cannot write the recording " + path_ + " (" + writer_.Error() +
                              "); nothing is recorded there");
  }
}

bool RecordingToFile::Finish() const {
  if (!writer_.InPlace() && !writer_.Failed()) {
    SayOnStderr(program_, "the run ended before its first frame; " + path_ + " is left as it was");
  }
  return !writer_.Failed();
}

}  // namespace wellenfloh
