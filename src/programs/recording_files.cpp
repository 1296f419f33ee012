#include "programs/recording_files.h"

#include <cstdio>

#include "programs/recorded_runs.h"

namespace wellenfloh {

std::optional<Recording> LoadRecording(const std::string& path, const char* program,
                                       std::vector<uint8_t>* file) {
  Recording recording;
  std::string error;
  if (!ReadRecording(path, recording, error, file)) {
    std::fprintf(stderr, "%s: cannot replay %s: %s\n", program, path.c_str(), error.c_str());
    return std::nullopt;
  }
  WarnIfRecordedOtherwise(recording, path, program);
  return recording;
}

bool RecordingToFile::Open(const std::string& path) {
  std::string error;
  if (!writer_.Open(path, error)) {
    std::fprintf(stderr, "%s: cannot record to %s: %s\n", program_, path.c_str(), error.c_str());
    return false;
  }
  path_ = path;
  recorder_.OnBlock([this](const RecordingEncoder& recording) { Write(recording); });
  return true;
}

void RecordingToFile::Write(const RecordingEncoder& recording) {
  if (writer_.Failed() || writer_.Write(recording)) return;
  if (writer_.InPlace()) {
    std::fprintf(stderr,
                 "%s: cannot write the recording %s (%s); it holds the game up to frame %lld\n",
                 program_, path_.c_str(), writer_.Error().c_str(),
                 static_cast<long long>(recording.Frames()));
  } else {
    std::fprintf(stderr, "%s: cannot write the recording %s (%s); nothing is recorded there\n",
                 program_, path_.c_str(), writer_.Error().c_str());
  }
}

bool RecordingToFile::Finish() const {
  if (!writer_.InPlace() && !writer_.Failed()) {
    std::fprintf(stderr, "%s: the run ended before its first frame; %s is left as it was\n",
                 program_, path_.c_str());
  }
  return !writer_.Failed();
}

}  // namespace wellenfloh
