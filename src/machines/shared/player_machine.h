#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machines/shared/loudness.h"
#include "machines/shared/machine_controls.h"
#include "machines/shared/pc_keys.h"
#include "machines/shared/typematic.h"
#include "pc/backend.h"

namespace wellenfloh {

class RecordingEncoder;

// What a platform tells the player machine of its player, in the words
// every platform shares.
struct PlayerEvent {
  enum class Kind : uint8_t {
    KeyDown,  // a key or a gamepad's control went down
    KeyUp,
    // The text the key pressed last typed, where it comes apart from the
    // press (a desktop's text input).
    Text,
    KeysLost,       // the keys went elsewhere: every key counts as let go of
    AttentionLost,  // the window lost the focus or was minimised, and the keys with it
    AttentionBack,
    Click,  // a click or a touch on the picture
    Again,  // the platform's own way to ask for a new run (the page's button)
    Close,  // the window closed, a signal came, the page wants the machine back
  };
  Kind What = Kind::KeyDown;
  uint32_t Id = 0;  // tells keys and controls apart, for the repeat
  PcKey Key = PcKey::Other;
  MachineKey Machine = MachineKey::None;
  // A key of its own, which ends a pause and answers the end screen: not
  // one that only changes others (Shift, Ctrl), nor a gamepad's stick.
  bool Answers = true;
  // The desktop's own repeat of a held key: dropped, and its text with it.
  bool Repeat = false;
  // What the key typed, where the platform knows it with the press; the
  // text of Kind::Text.
  std::string Text;

  // An event of kind what, with nothing more to tell.
  static PlayerEvent Of(Kind what) {
    PlayerEvent event;
    event.What = what;
    return event;
  }
};

using PlayerEventSink = std::function<void(const PlayerEvent&)>;

// The narrow table a platform fills for the player machine: its events in,
// and sleeping, showing, the clock and the speaker out. Keys, their repeat,
// the machine keys, the waits, the pause and the time after a run are the
// player machine's, the same on every platform.
class PlayerPlatform {
 public:
  virtual ~PlayerPlatform() = default;

  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;

  // The machine's time, which stands still while it is paused; the real
  // time, which goes on.
  virtual int64_t NowMicros() = 0;
  virtual int64_t RealMicros() = 0;
  virtual int64_t StartTimeOfDayMicros() = 0;
  // The machine's time and sound stand still; then they go on.
  virtual void PauseTime() = 0;
  virtual void ResumeTime() = 0;

  // Hands the events that came since the last call to events, in order.
  virtual void TakeEvents(const PlayerEventSink& events) = 0;
  // Sleeps until the machine's time reaches micros, or the real time
  // realBy (0 for no such time), or an event comes; may wake sooner.
  virtual void SleepUntil(int64_t micros, int64_t realBy) = 0;
  // Sleeps until the real time reaches real, or an event comes: in a pause.
  virtual void SleepUntilReal(int64_t real) = 0;
  // How long a wait with nothing to wait for sleeps before it looks again.
  virtual int64_t IdleMicros() const = 0;

  virtual void SetSpeaker(uint16_t hz) = 0;
  virtual void LoudnessChanged(const Loudness& loudness) = 0;

  // The page to show from the next wait on.
  virtual void Present(const Screen& screen) = 0;
  // Shows what is due in a wait that lasts until micros.
  virtual void ShowInWait(int64_t micros) = 0;
  // micros, or when a wait until micros is to wake for the next show.
  virtual int64_t WakeForShow(int64_t micros) const = 0;
  // Shows what is due now; while paused, what changed, at once.
  virtual void ShowIfDue() = 0;
  virtual void ShowWhilePaused() = 0;
  // The mark over the picture; afterRun while the text screen shows after
  // the run.
  virtual void ShowMark(const std::string& mark, bool afterRun) = 0;

  virtual void ToggleFullscreen() = 0;
  virtual void TakeScreenshot() = 0;
  virtual void SaveRecording(const RecordingEncoder& recording) = 0;
  // The note on a file asked for (where it went), once it is known; once.
  virtual std::optional<std::string> TakeNote() = 0;

  // After the run: shows the text screen with the console text the program
  // wrote (UTF-8), dropping what was typed as the program ended; false if
  // there is nothing to show it on.
  virtual bool ShowTextScreen(std::string_view console) = 0;
  // After a replay that ran to its end: its last picture stays on view,
  // and what was typed as it ended is dropped; false if there is nothing
  // to show it on.
  virtual bool HoldLastPicture() = 0;
  // The time after the run is over: the window closes if the player left.
  virtual void TextScreenDone(bool leave) = 0;
  // The program ends at once: the platform lets go of what it holds.
  virtual void EndAtOnce() {}
};

// How a platform keeps the time after a run: how long the text screen
// waits for an answer (0 for ever), whether it can leave, and whether the
// hint to play again is to be shown over the picture.
struct AfterRunLimits {
  int64_t TimeoutMicros = 0;
  bool CanLeave = true;
  bool HintOnPicture = true;
};

// The PC as every machine with a player builds it on a platform: the PC
// keyboard fed by the platform's keys, held keys repeating as a PC
// keyboard's do into an empty buffer, the machine keys (MachineControls)
// with the pause inside the waits and polls where the program does not
// notice, the marks, saving the recording, and the text screen after the
// run with its rules (kAfterRunRules).
class PlayerMachine : public Backend, private MachinePanel {
 public:
  // Losing the player's attention pauses when pauseOnAttentionLoss.
  PlayerMachine(PlayerPlatform& platform, Loudness loudness, bool pauseOnAttentionLoss = true);

  bool OpenDisplay() override { return platform_.OpenDisplay(); }
  void CloseDisplay() override { platform_.CloseDisplay(); }
  int64_t NowMicros() override { return platform_.NowMicros(); }
  int64_t StartTimeOfDayMicros() override { return platform_.StartTimeOfDayMicros(); }
  void WaitUntil(int64_t micros, const KeystrokeSink& keys) override;
  void WaitForKeystroke(const KeystrokeSink& keys) override;
  void PollKeystrokes(const KeystrokeSink& keys) override;
  void KeysWaiting(bool waiting) override { typematic_.KeysWaiting(waiting); }
  void SetSpeaker(uint16_t hz) override { platform_.SetSpeaker(hz); }
  void Present(const Screen& screen) override { platform_.Present(screen); }

  // The recording of the run, which the machine key saves; none (in a
  // replay) until told.
  void KeepRecording(const RecordingEncoder* recording) { recording_ = recording; }

  // A mark for a moment: a replay's new speed ("Wiedergabe 4x").
  void ShowReplaySpeed(int speed);

  // After a run that ended by itself: the text screen with the console text
  // until the player answers it as kAfterRunRules say, or the platform's
  // time for an answer has gone by (the machine's time: a pause holds it).
  enum class AfterRunChoice { Again, Leave };
  AfterRunChoice AfterRun(std::string_view console, const AfterRunLimits& limits);
  // After a replay that ran to its end: its last picture, held with the
  // report over it, until the viewer answers as kAfterRunRules say or the
  // time for an answer has gone by. Leave in the window, Again on a page
  // (which cannot leave).
  AfterRunChoice AfterReplay(const std::string& report, const AfterRunLimits& limits);

 private:
  // Takes the platform's events, stays in a pause until it ends, and types
  // a held key's repeat.
  void TakeEventsAndPause(const KeystrokeSink& keys);
  void TakeEvents(const KeystrokeSink& keys);
  void HandleInPlay(const PlayerEvent& event, const KeystrokeSink& keys);
  void HandleKeyDown(const PlayerEvent& event, const KeystrokeSink& keys);
  // The answer to event after the run, if it is one.
  std::optional<AfterRunChoice> AfterRunAnswerOf(const PlayerEvent& event, AfterRunState state,
                                                 const AfterRunLimits& limits);
  // Waits in state, with hint over the picture, for the answer.
  AfterRunChoice AwaitAnswer(AfterRunState state, const std::string& hint,
                             const AfterRunLimits& limits);
  // Sleeps until micros, or for a while in a pause.
  void Sleep(int64_t micros);
  // The mark that is due, with the notes on files once they are known.
  void UpdateMark();
  [[noreturn]] void EndAtOnce();

  void PauseMachine() override;
  void ResumeMachine() override;
  void LoudnessChanged(const Loudness& loudness) override { platform_.LoudnessChanged(loudness); }
  void ToggleFullscreen() override { platform_.ToggleFullscreen(); }
  void TakeScreenshot() override { platform_.TakeScreenshot(); }
  bool SaveRecording() override;
  void ShowMark(const std::string& mark) override {
    platform_.ShowMark(mark, afterRun_ == AfterRunState::TextScreen);
  }

  PlayerPlatform& platform_;
  bool pauseOnAttentionLoss_;
  PcKeyboard keys_;
  Typematic typematic_;
  MachineControls controls_;
  bool dropText_ = false;  // the text of the key just pressed is not typed
  std::optional<AfterRunState> afterRun_;
  bool endedAtOnce_ = false;
  const RecordingEncoder* recording_ = nullptr;
};

}  // namespace wellenfloh
