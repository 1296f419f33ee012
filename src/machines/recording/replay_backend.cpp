/*
 * Answers the program's clock, key and display calls from the recording, moving one place, next_,
 * forward through its events, while a stage backend supplies the waiting and the viewer's keys. A
 * request or result that does not match the event at that place ends the run by throwing
 * ProgramEnd. Before a recorded time or key is handed over, the stage is brought up to that moment
 * at the current speed. Calls that take keys are counted in calls_, which must stay in step with
 * the numbers the events carry.
 */
#include "machines/recording/replay_backend.h"

#include <algorithm>
#include <string>

#include "machines/shared/stderr_line.h"
#include "pc/machine.h"

namespace wellenfloh {

ReplayBackend::ReplayBackend(Recording recording, Backend& stage, int speed, const char* program)
    : ForwardingBackend(stage),
      recording_(std::move(recording)),
      speed_(speed < 1 ? 1 : speed),
      program_(program),
      next_(recording_.Events.First()),
      stageKeys_([this](Keystroke key) {
        if (key.Char == '+') {
          // From 1 the speeds run 2, 4 and so on to 64, then 100; back down they are 50, 25, 12,
          // 6, 3, 1.
          ChangeSpeed(std::min(speed_ * 2, kFastest));
        } else if (key.Char == '-') {
          ChangeSpeed(std::max(speed_ / 2, 1));
        } else {
          stageKeyTyped_ = true;
        }
      }) {}

void ReplayBackend::ReportDeparture() const {
  if (RanOut()) {
    SayOnStderr(program_,
                "the recording ends at frame " + std::to_string(frames_) + ", before the run did");
  } else {
    SayOnStderr(program_,
                "replay departs from the recording at frame " + std::to_string(frames_ + 1));
  }
}

void ReplayBackend::Depart() {
  ReportDeparture();
  Stop(RanOut() ? kCutOffExitCode : kDepartureExitCode);
}

// At speed 4, changed when both clocks stood at 1000000, replay time 3000000 falls at stage time
// 1500000.
int64_t ReplayBackend::StageTime(int64_t micros) const {
  return stageSpeedSince_ + (micros - speedSince_) / speed_;
}

void ReplayBackend::ChangeSpeed(int speed) {
  // This must come first: it still needs the old speed and the old starting points.
  stageSpeedSince_ = StageTime(shown_);
  speedSince_ = shown_;
  speed_ = speed;
  if (speedTold_) speedTold_(speed);
}

RecordedEvent ReplayBackend::Expect(RecordedEvent::Kind what) {
  if (next_.AtEnd() || next_.Event().What != what) Depart();
  const RecordedEvent event = next_.Event();
  next_.Next();
  return event;
}

void ReplayBackend::Stop(int code) {
  // Tells NoteProgramEnd to pass the code on without looking for a recorded end.
  stopped_ = true;
  throw ProgramEnd{code};
}

template <typename Call>
void ReplayBackend::OnStage(Call call) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    Stop(end.Code);  // the stage's own end: its window closed, or a signal
  }
  // The key handler only sets a flag, so the throw happens here, after the stage's call has
  // returned.
  if (stageKeyTyped_) Stop(0);
}

// The stage waits a slice at a time, so that the viewer's keys act at once
// however long the recorded wait: a speed takes the rest of the wait, any
// other key ends the replay.
void ReplayBackend::ShowUntil(int64_t micros) {
  if (micros <= shown_) return;
  for (;;) {
    const int64_t stageNow = Inner().NowMicros();
    // Worked out anew on each pass, since a key in the last slice may have changed the speed.
    const int64_t stageEnd = StageTime(micros);
    if (stageNow >= stageEnd) break;
    // Where in the recording the stage stands: a speed changed in this
    // slice counts from here.
    shown_ = std::clamp(speedSince_ + (stageNow - stageSpeedSince_) * speed_, shown_, micros);
    OnStage(
        [&] { Inner().WaitUntil(std::min(stageEnd, stageNow + kViewerSliceMicros), stageKeys_); });
  }
  // The division in StageTime rounds down, so the loop can stop just short: at speed 3, replay
  // time 100 is stage time 33, which counts back as 99.
  shown_ = micros;
}

void ReplayBackend::CheckFrame(uint32_t pageChecksum) {
  if (static_cast<uint32_t>(Expect(RecordedEvent::Frame).Value) != pageChecksum) Depart();
  ++frames_;
}

int ReplayBackend::NoteProgramEnd(int code) {
  if (stopped_) return code;
  if (next_.AtEnd() || next_.Event().What != RecordedEvent::ProgramEnd ||
      next_.Event().Value != code) {
    ReportDeparture();
    return RanOut() ? kCutOffExitCode : kDepartureExitCode;
  }
  next_.Next();
  return code;
}

bool ReplayBackend::OpenDisplay() {
  const bool open = Expect(RecordedEvent::Display).Value != 0;
  if (open && !Inner().OpenDisplay()) {
    SayOnStderr(program_, "cannot open a display to show the replay");
    Stop(2);
  }
  return open;
}

int64_t ReplayBackend::NowMicros() {
  const int64_t now = Expect(RecordedEvent::Clock).Value;
  ShowUntil(now);
  return now;
}

bool ReplayBackend::DeliverKeys(const KeystrokeSink& keys) {
  ++calls_;
  bool delivered = false;
  // calls_ is at least 1 here, so an event with Call 0 ends the loop.
  while (!next_.AtEnd() && next_.Event().Call == calls_) {
    const RecordedEvent event = next_.Event();
    if (event.What == RecordedEvent::MachineEnd) {
      ShowUntil(event.At);
      machineEnded_ = true;
      Stop(static_cast<int>(event.Value));
    }
    if (event.What != RecordedEvent::Key) break;
    next_.Next();
    keys(event.Stroke);
    delivered = true;
  }
  // A key or an end of an earlier call that this run did not make.
  if (!next_.AtEnd() && next_.Event().Call != 0 && next_.Event().Call < calls_) Depart();
  return delivered;
}

// Searches with a copy of next_, so nothing is consumed; the call is calls_ + 1 because
// DeliverKeys has yet to count it.
bool ReplayBackend::EndsInNextCall() const {
  for (RecordedEvents::Place ahead = next_; !ahead.AtEnd() && ahead.Event().Call == calls_ + 1;
       ahead.Next()) {
    if (ahead.Event().What == RecordedEvent::MachineEnd) return true;
  }
  return false;
}

void ReplayBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  // A wait the machine ended ends when it did.
  if (!EndsInNextCall()) ShowUntil(micros);
  DeliverKeys(keys);
}

void ReplayBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  OnStage([&] { Inner().PollKeystrokes(stageKeys_); });
  // A wait for a key returns only with one, unless the recorded machine ended in it, which leaves
  // DeliverKeys by Stop.
  if (!DeliverKeys(keys)) Depart();
}

void ReplayBackend::PollKeystrokes(const KeystrokeSink& keys) {
  OnStage([&] { Inner().PollKeystrokes(stageKeys_); });
  DeliverKeys(keys);
}

}  // namespace wellenfloh
