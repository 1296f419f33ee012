#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "machines/recording/recording_file.h"
#include "machines/shared/forwarding_backend.h"

namespace wellenfloh {

// A recorded run, played again: the program observes exactly what it
// observed when it was recorded, and what it shows and sounds goes to a
// stage machine (the headless machine, the window or the page). Replay
// time runs speed times as fast on the stage's clock, in its waits too.
// Plus and minus typed on the stage make it twice or half as fast; any
// other keystroke the stage delivers ends the replay, with exit code 0. Each
// acts at once, however long the recorded wait it comes in.
//
// When the program asks for something the recording does not hold next, or
// a frame ends on another page than the recorded one, the replay has
// departed from the recording: a line on stderr names the frame, and the
// program ends with kDepartureExitCode. A recording that was cut off before
// its run ended (the recorder killed, a recording saved during the run)
// replays up to its last frame and ends with kCutOffExitCode.
class ReplayBackend : public ForwardingBackend {
 public:
  static constexpr int kDepartureExitCode = 3;
  static constexpr int kCutOffExitCode = 4;
  static constexpr int kFastest = 100;
  // The longest the stage waits before the replay looks at its keys again.
  static constexpr int64_t kViewerSliceMicros = 50000;

  ReplayBackend(Recording recording, Backend& stage, int speed, const char* program);

  // The checksum of the page at the end of a frame.
  void CheckFrame(uint32_t pageChecksum);
  // The program has ended by itself with code: the code the replay ends with.
  int NoteProgramEnd(int code);
  int Speed() const { return speed_; }
  // told hears each new speed that plus or minus set, for the stage to show.
  void OnSpeedChange(std::function<void(int speed)> told) { speedTold_ = std::move(told); }
  // The frames that ended as recorded.
  int64_t Frames() const { return frames_; }
  // Whether the replay ended where the recorded machine ended the program
  // (its window closed).
  bool MachineEnded() const { return machineEnded_; }
  // Whether the viewer ended the replay with a key before its end.
  bool EndedByViewer() const { return stageKeyTyped_; }

  bool OpenDisplay() override;
  int64_t NowMicros() override;
  int64_t StartTimeOfDayMicros() override { return recording_.Header.StartTimeOfDayMicros; }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  // The recording holds the repeats the machine typed; a key on the stage
  // only changes the speed or ends the replay, so the stage's own repeat has
  // nothing to know.
  void KeysWaiting(bool) override {}

 private:
  // The next event, which must be of kind what.
  RecordedEvent Expect(RecordedEvent::Kind what);
  [[noreturn]] void Depart();
  // The line on stderr that says where the replay departed, or where the
  // recording ends if it ran out before its run did.
  void ReportDeparture() const;
  bool RanOut() const { return next_.AtEnd() && !recording_.Ended; }
  // The stage's time for replay time micros, at the speeds so far.
  int64_t StageTime(int64_t micros) const;
  void ChangeSpeed(int speed);
  // Brings the stage's clock to replay time micros.
  void ShowUntil(int64_t micros);
  // Hands keys what the recording delivered in this call; ends the program
  // where the machine ended it. true if a key was delivered.
  bool DeliverKeys(const KeystrokeSink& keys);
  // Whether the machine ended the program inside the next call that takes
  // keys.
  bool EndsInNextCall() const;
  // Ends the program with code, and the replay with it.
  [[noreturn]] void Stop(int code);
  // Runs a call of the stage; its end of the program, or a key typed on it,
  // ends the replay.
  template <typename Call>
  void OnStage(Call call);

  Recording recording_;
  int speed_;
  const char* program_;
  RecordedEvents::Place next_;
  bool stopped_ = false;         // the program was ended, the rest of the events unread
  int64_t speedSince_ = 0;       // replay time
  int64_t stageSpeedSince_ = 0;  // the stage's time then
  uint64_t calls_ = 0;
  int64_t frames_ = 0;  // that ended as recorded
  bool machineEnded_ = false;
  int64_t shown_ = 0;
  bool stageKeyTyped_ = false;
  KeystrokeSink stageKeys_;
  std::function<void(int)> speedTold_;
};

}  // namespace wellenfloh
