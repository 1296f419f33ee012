/*
 * Turns key presses into the machine's own commands, carries them out through a MachinePanel, and
 * decides which mark lies over the picture. A press goes through the binding table to a
 * MachineKey; MachineControls then acts on it and tells the caller whether the game may have the
 * key. A separate rule table says what input means once a run has ended. Pause, loudness, notes
 * and the end screen's hint compete for a single mark, so a change to one of them ends in
 * UpdateMark. Nothing here reads a clock: callers pass the time in, and must call UpdateMark again
 * for a note to run out.
 */
#include "machines/shared/machine_controls.h"

#include <iterator>

#include "machines/shared/saved_files.h"
#include "machines/shared/texts.h"

namespace wellenfloh {

using Place = KeyPress::Place;

// A row with a modifier matches only that exact pair of Ctrl and Alt; a row with neither matches
// whatever is held, so a plain letter added here would be taken from the game under any modifier.
// The character counts only for Place::Other, hence the 0 elsewhere.
const MachineKeyBinding kMachineKeyBindings[] = {
    {MachineKey::Pause, Place::Pause, 0, false, false},
    // Ctrl+P for keyboards without a Pause key, as on many laptops.
    {MachineKey::Pause, Place::Other, 'p', true, false},
    {MachineKey::Mute, Place::Other, 'm', true, false},
    {MachineKey::Louder, Place::Other, '+', true, false},
    {MachineKey::Louder, Place::Other, '=', true, false},  // plus on keyboards that shift it
    {MachineKey::Louder, Place::KeypadPlus, 0, true, false},
    {MachineKey::Softer, Place::Other, '-', true, false},
    {MachineKey::Softer, Place::KeypadMinus, 0, true, false},
    {MachineKey::Fullscreen, Place::Enter, 0, false, true},
    {MachineKey::Screenshot, Place::Other, 's', true, false},
    // "Aufnahme"; a browser lets the page have Ctrl+A, unlike Ctrl+R.
    {MachineKey::SaveRecording, Place::Other, 'a', true, false},
};
// Counted here because the header declares the array without its size, so other sources cannot
// work it out.
const size_t kMachineKeyBindingCount = std::size(kMachineKeyBindings);

// Wording only: MachineKeyOf goes by the bindings above, so a changed binding or Loudness::kStep
// has to be carried over into both languages by hand. The 60 % in the examples is one step up from
// the default of 50.
const MachineKeyRow kMachineKeys[] = {
    {MachineKey::Pause, "Pause or Ctrl+P",
     "pause: the game stands still and silent, \"PAUSE\" shows at the top left; "
     "the next key goes on (and is not typed)",
     "Pause oder Strg+P",
     "Pause: das Spiel steht still und schweigt, oben links steht \"PAUSE\"; "
     "die nächste Taste geht weiter (und wird nicht getippt)"},
    {MachineKey::Mute, "Ctrl+M", "sound off and on (\"Ton aus\")", "Strg+M",
     "Ton aus und wieder an (\"Ton aus\")"},
    {MachineKey::Louder, "Ctrl+Plus (also on the keypad; Ctrl+= where plus is shifted)",
     "louder by 10 %, shown for a moment (\"Lautstärke 60 %\")",
     "Strg+Plus (auch auf dem Ziffernblock)",
     "um 10 % lauter, kurz angezeigt (\"Lautstärke 60 %\")"},
    {MachineKey::Softer, "Ctrl+Minus (also on the keypad)", "softer by 10 %, shown for a moment",
     "Strg+Minus (auch auf dem Ziffernblock)", "um 10 % leiser, kurz angezeigt"},
    {MachineKey::Fullscreen, "Alt+Enter", "fullscreen on and off", "Alt+Eingabe",
     "Vollbild an und aus"},
    {MachineKey::Screenshot, "Ctrl+S", "a screenshot of the picture as shown, also while paused",
     "Strg+S", "ein Bildschirmfoto des Bildes, wie es zu sehen ist, auch in der Pause"},
    {MachineKey::SaveRecording, "Ctrl+A",
     "save the game as recorded up to now (\"Aufnahme gespeichert\"), also while paused and "
     "after the game",
     "Strg+A",
     "das Spiel speichern, wie es bis jetzt aufgezeichnet ist (\"Aufnahme gespeichert\"), "
     "auch in der Pause und nach dem Spiel"},
};
const size_t kMachineKeyCount = std::size(kMachineKeys);

// The machine keys go on doing what they do in play, so that the player can
// still turn the sound down, save the run or take a picture of how it
// ended; Enter plays again, anything else leaves. A pause holds the
// window's wait for an answer.
const AfterRunRule kAfterRunRules[] = {
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Pause,
     AfterRunAnswer::AsInPlay, nullptr, "a pause, which holds the window's wait for an answer"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Mute,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Louder,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Softer,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Fullscreen,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::Screenshot,
     AfterRunAnswer::AsInPlay, nullptr, "a screenshot of the text screen"},
    {AfterRunState::TextScreen, AfterRunInput::MachineKey, MachineKey::SaveRecording,
     AfterRunAnswer::AsInPlay, nullptr, "save the whole game as recorded"},
    {AfterRunState::TextScreen, AfterRunInput::Enter, MachineKey::None, AfterRunAnswer::Again,
     "Enter (a gamepad's Start)", "a new game, on a fresh PC"},
    {AfterRunState::TextScreen, AfterRunInput::Esc, MachineKey::None, AfterRunAnswer::Leave,
     "Esc (a gamepad's Back)", "the window closes; the page stays as it is"},
    {AfterRunState::TextScreen, AfterRunInput::OtherKey, MachineKey::None, AfterRunAnswer::Leave,
     "any other key or gamepad button", "the window closes; the page stays as it is"},
    {AfterRunState::TextScreen, AfterRunInput::Click, MachineKey::None, AfterRunAnswer::Leave,
     "a click or a touch on the picture", "the window closes; the page stays as it is"},
    // A replay's end: the viewer sees how the run ended for as long as
    // wanted; nothing is recorded to save.
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Pause,
     AfterRunAnswer::AsInPlay, nullptr, "a pause, which holds the window's wait for an answer"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Mute,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Louder,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Softer,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Fullscreen,
     AfterRunAnswer::AsInPlay, nullptr, "the same"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::Screenshot,
     AfterRunAnswer::AsInPlay, nullptr, "a screenshot of the last picture"},
    {AfterRunState::ReplayEnd, AfterRunInput::MachineKey, MachineKey::SaveRecording,
     AfterRunAnswer::AsInPlay, nullptr, "nothing: a replay records nothing"},
    {AfterRunState::ReplayEnd, AfterRunInput::Enter, MachineKey::None, AfterRunAnswer::Done,
     "Enter (a gamepad's Start)", "the window closes; the page shows a fresh title"},
    {AfterRunState::ReplayEnd, AfterRunInput::Esc, MachineKey::None, AfterRunAnswer::Done,
     "Esc (a gamepad's Back)", "the window closes; the page shows a fresh title"},
    {AfterRunState::ReplayEnd, AfterRunInput::OtherKey, MachineKey::None, AfterRunAnswer::Done,
     "any other key or gamepad button", "the window closes; the page shows a fresh title"},
    {AfterRunState::ReplayEnd, AfterRunInput::Click, MachineKey::None, AfterRunAnswer::Done,
     "a click or a touch on the picture", "the window closes; the page shows a fresh title"},
};
const size_t kAfterRunRuleCount = std::size(kAfterRunRules);

// Wants an exact match of all three values, so key must stay None for inputs other than a machine
// key; Enter passed along with a key would fall through to the OtherKey rule. That fallback calls
// this function again and ends only because each state has an OtherKey row with None; a new state
// needs one too. The reference points into the table and stays valid.
const AfterRunRule& AfterRunRuleOf(AfterRunState state, AfterRunInput input, MachineKey key) {
  for (const AfterRunRule& rule : kAfterRunRules) {
    if (rule.State == state && rule.Input == input && rule.Key == key) return rule;
  }
  // Every machine key has its rule in every state: the tests see to it.
  return AfterRunRuleOf(state, AfterRunInput::OtherKey);
}

// The first binding that fits wins. Ctrl+P gives Pause, while Ctrl+Alt+P fits no row and gives
// None, as does a bare p.
MachineKey MachineKeyOf(const KeyPress& press) {
  for (const MachineKeyBinding& b : kMachineKeyBindings) {
    const bool chord = b.Ctrl || b.Alt;
    // The Pause key is one whatever else is held.
    if (chord && (press.Ctrl != b.Ctrl || press.Alt != b.Alt)) continue;
    if (press.Where != b.Where) continue;
    // Compared as is, so a capital P would miss the row for 'p'; a press with character 0 fits no
    // row of this kind.
    if (b.Where == Place::Other && press.Character != b.Character) continue;
    return b.Key;
  }
  return MachineKey::None;
}

MachineControls::MachineControls(MachinePanel& panel, Loudness loudness)
    : panel_(panel), loudness_(loudness) {}

// Machine keys are dealt with before the pause is looked at, so they work during a pause without
// ending it, except Pause itself, which toggles it whatever endsPause says.
bool MachineControls::KeyDown(MachineKey key, bool endsPause, int64_t now) {
  switch (key) {
    case MachineKey::Fullscreen:
      panel_.ToggleFullscreen();
      return false;
    case MachineKey::Screenshot:
      panel_.TakeScreenshot();
      return false;
    case MachineKey::SaveRecording:
      // Only the refusal is noted here; when there is a recording, the panel reports the outcome
      // itself through ShowNote.
      if (!panel_.SaveRecording()) ShowNote(Say(Text::NothingRecorded), kFileNoteMicros, now);
      return false;
    case MachineKey::Mute:
    case MachineKey::Louder:
    case MachineKey::Softer:
      ChangeLoudness(key, now);
      return false;
    case MachineKey::Pause:
      if (paused_) {
        Resume(now);
      } else {
        Pause(false, now);
      }
      return false;
    case MachineKey::None:
      break;
  }
  // From here on the key is an ordinary one. During a pause it is kept from the game even if it
  // does not end the pause.
  if (!paused_) return true;
  if (endsPause) Resume(now);
  return false;
}

void MachineControls::AttentionLost(bool pauseWanted, int64_t now) {
  // A pause the player made is left alone, so that it is not marked as one that ends when
  // attention comes back.
  if (pauseWanted && !paused_) Pause(true, now);
}

void MachineControls::AttentionBack(int64_t now) {
  // Does nothing if the player has already resumed by key, since Resume clears the flag.
  if (pausedForAttention_) Resume(now);
}

// A new note replaces the one showing; there is no queue. A loudness note begun at 2000000 runs
// out at 3500000.
void MachineControls::ShowNote(const std::string& text, int64_t micros, int64_t now) {
  note_ = text;
  noteUntil_ = now + micros;
  UpdateMark(now);
}

void MachineControls::SetEndScreen(const std::string& hint, int64_t now) {
  endScreenHint_ = hint;
  // The mark moves to the end screen's corner even if it stays the same.
  anyShown_ = false;
  UpdateMark(now);
}

void MachineControls::UpdateMark(int64_t now) {
  // The end time itself already counts as over. 0 stands for no note, which NoteEndsAt passes on
  // to callers.
  if (noteUntil_ != 0 && now >= noteUntil_) noteUntil_ = 0;
  const std::string mark = noteUntil_ != 0           ? note_
                           : paused_                 ? Say(Text::PauseMark)
                           : !endScreenHint_.empty() ? endScreenHint_
                                                     : "";
  // Spares the panel repeated calls with the same mark. Until anyShown_ is set, even an empty mark
  // goes through, so the first call always reaches the panel.
  if (anyShown_ && mark == shown_) return;
  shown_ = mark;
  anyShown_ = true;
  panel_.ShowMark(mark);
}

// Callers make sure the machine is not paused yet, and Resume is reached only during a pause, so
// the panel gets the two calls in turn. The flags are set first because UpdateMark reads paused_.
void MachineControls::Pause(bool forAttention, int64_t now) {
  paused_ = true;
  pausedForAttention_ = forAttention;
  panel_.PauseMachine();
  UpdateMark(now);
}

void MachineControls::Resume(int64_t now) {
  paused_ = false;
  pausedForAttention_ = false;
  panel_.ResumeMachine();
  // A note that still lasts stays up; otherwise PAUSE gives way to the hint or to nothing.
  UpdateMark(now);
}

// Called only for the three loudness keys, so the last branch is Softer. Louder on a muted 50 %
// gives an audible 60 %; at 100 % the value stays, but the mute still ends and the note still
// shows.
void MachineControls::ChangeLoudness(MachineKey key, int64_t now) {
  if (key == MachineKey::Mute) {
    loudness_.ToggleMute();
  } else if (key == MachineKey::Louder) {
    loudness_.Louder();
  } else {
    loudness_.Softer();
  }
  panel_.LoudnessChanged(loudness_);
  ShowNote(loudness_.Mark(), kLoudnessNoteMicros, now);
}

}  // namespace wellenfloh
