#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machines/shared/loudness.h"

namespace wellenfloh {

// The machine's own keys, the same on every machine with a player. The game
// never sees them: a platform turns its events into these, and the controls
// below decide what each does.
enum class MachineKey : uint8_t {
  None,
  Pause,
  Mute,
  Louder,
  Softer,
  Fullscreen,
  Screenshot,
  SaveRecording
};

// What a platform knows of a key that went down, in terms every machine
// shares: which of the few keys the machine keys are made of it is, by its
// place on the keyboard, and the character it types on the player's layout
// (lower case; 0 for none), with the modifiers held.
struct KeyPress {
  enum class Place : uint8_t { Other, Pause, Enter, KeypadPlus, KeypadMinus };
  Place Where = Place::Other;
  char Character = 0;
  bool Ctrl = false, Alt = false;
};

// One way to press a machine key.
struct MachineKeyBinding {
  MachineKey Key;
  KeyPress::Place Where;
  char Character;  // for Place::Other
  bool Ctrl, Alt;
};

// Each machine key as the player's documents name it: the keys that press
// it and what it does, in English and in German (the Windows read-me's).
struct MachineKeyRow {
  MachineKey Key;
  const char* Keys;
  const char* Does;
  const char* KeysGerman;
  const char* DoesGerman;
};

extern const MachineKeyBinding kMachineKeyBindings[];
extern const size_t kMachineKeyBindingCount;
extern const MachineKeyRow kMachineKeys[];
extern const size_t kMachineKeyCount;

// After the program has ended by itself, the machine shows what it left
// until the player answers: the text screen the PC shows then, or a
// replay's last picture, held with the replay's report over it. Each state
// has rules of its own.
enum class AfterRunState : uint8_t { TextScreen, ReplayEnd };

// What the player does then, as the rules tell it apart: a machine key, Enter
// (a gamepad's Start), Esc, any other key or gamepad button, a click or a
// touch on the picture.
enum class AfterRunInput : uint8_t { MachineKey, Enter, Esc, OtherKey, Click };

// What it does: what the machine key does in play, a new run, or leave (the
// window closes; the page, which cannot close its tab, stays), or be done
// with a replay (the window closes; the page plays anew).
enum class AfterRunAnswer : uint8_t { AsInPlay, Again, Leave, Done };

// One rule of the time after a run, and the words the player's documents
// give it.
struct AfterRunRule {
  AfterRunState State;
  AfterRunInput Input;
  MachineKey Key;  // for AfterRunInput::MachineKey
  AfterRunAnswer Answer;
  const char* Keys;  // for the other inputs
  const char* Does;
};

extern const AfterRunRule kAfterRunRules[];
extern const size_t kAfterRunRuleCount;

// The rule for input (key, for a machine key) in state.
const AfterRunRule& AfterRunRuleOf(AfterRunState state, AfterRunInput input,
                                   MachineKey key = MachineKey::None);

// The machine key a press is, or None. A chord with Ctrl is one only without
// Alt, so that AltGr (Ctrl and Alt on some desktops) types as it should.
MachineKey MachineKeyOf(const KeyPress& press);

// What a platform does when the controls ask it to.
class MachinePanel {
 public:
  virtual ~MachinePanel() = default;
  // The machine's time and sound stand still, and held keys count as let go
  // of; then they go on.
  virtual void PauseMachine() = 0;
  virtual void ResumeMachine() = 0;
  virtual void LoudnessChanged(const Loudness& loudness) = 0;
  virtual void ToggleFullscreen() = 0;
  // A picture of what the machine shows; the note saying where it went comes
  // back through ShowNote when it is known.
  virtual void TakeScreenshot() = 0;
  // The run as recorded up to now, as a recording file of its own; the note
  // saying where it went comes back through ShowNote. false if nothing is
  // recorded (a replay).
  virtual bool SaveRecording() = 0;
  // The mark over the picture from now on; empty for none.
  virtual void ShowMark(const std::string& mark) = 0;
};

// The machine's own controls: the pause and what ends it, the loudness,
// fullscreen, screenshots, saving the recording, and the mark that tells of
// them. A mark is a
// brief note (the loudness, where a file went) while it lasts, else PAUSE
// while paused, else the end screen's hint, else none. Times are the desktop's
// real time, which goes on in a pause.
class MachineControls {
 public:
  static constexpr int64_t kLoudnessNoteMicros = 1500000;
  static constexpr int64_t kFileNoteMicros = 2500000;

  MachineControls(MachinePanel& panel, Loudness loudness);

  // A key went down at real time now: key is the machine key it is, if any;
  // endsPause whether it ends a pause (a key that only changes others, or a
  // gamepad's stick, does not). True if the key goes on to the game; the key
  // that ends a pause does not.
  bool KeyDown(MachineKey key, bool endsPause, int64_t now);
  // The window lost the player's attention (focus, minimised): a pause if
  // pauseWanted, which the attention coming back ends.
  void AttentionLost(bool pauseWanted, int64_t now);
  void AttentionBack(int64_t now);
  // A note over the picture for micros.
  void ShowNote(const std::string& text, int64_t micros, int64_t now);
  // The end screen begins with hint, which shows while no note does, or
  // ends (an empty hint).
  void SetEndScreen(const std::string& hint, int64_t now);
  // Tells the panel the mark that is due now, if it changed.
  void UpdateMark(int64_t now);

  bool Paused() const { return paused_; }
  const Loudness& CurrentLoudness() const { return loudness_; }
  // When the note shown now runs out, or 0 if none shows.
  int64_t NoteEndsAt() const { return noteUntil_; }

 private:
  void Pause(bool forAttention, int64_t now);
  void Resume(int64_t now);
  void ChangeLoudness(MachineKey key, int64_t now);

  MachinePanel& panel_;
  Loudness loudness_;
  bool paused_ = false;
  bool pausedForAttention_ = false;
  std::string endScreenHint_;
  std::string note_;
  int64_t noteUntil_ = 0;
  std::string shown_;
  bool anyShown_ = false;
};

}  // namespace wellenfloh
