/*
 * Runs the waiting side of a program: each wait or poll takes the platform's events, turns them
 * into keystrokes, stays inside while the machine is paused, and shows the picture when there is
 * time. Key presses pass controls_ first, then typematic_ and keys_, before they reach the
 * caller's sink. After a run, AfterRun or AfterReplay holds a last screen and AwaitAnswer loops
 * until the player answers or time runs out. Closing during play throws ProgramEnd through the
 * wait, and endedAtOnce_ then keeps those last screens from appearing.
 */
#include "machines/shared/player_machine.h"

#include <algorithm>

#include "machines/shared/saved_files.h"
#include "machines/shared/texts.h"
#include "pc/machine.h"

namespace wellenfloh {

using Kind = PlayerEvent::Kind;

PlayerMachine::PlayerMachine(PlayerPlatform& platform, Loudness loudness, bool pauseOnAttentionLoss)
    : platform_(platform),
      pauseOnAttentionLoss_(pauseOnAttentionLoss),
      controls_(*this, loudness) {}

// dropText_ carries the verdict on this press over to a Text event that may follow it: the text of
// a repeat, or of a key controls_ kept for itself, must not reach the program.
void PlayerMachine::HandleKeyDown(const PlayerEvent& event, const KeystrokeSink& keys) {
  // The desktop repeats at its own rate; the typematic repeats at the PC's.
  dropText_ = event.Repeat;
  if (event.Repeat) return;
  if (!controls_.KeyDown(event.Machine, event.Answers, platform_.RealMicros())) {
    dropText_ = true;
    return;
  }
  typematic_.Press(event.Id, platform_.NowMicros());
  // The press, then the text it typed.
  keys_.KeyDown(event.Key, keys);
  // Text may come with the press, as here, or as a Text event of its own.
  if (!event.Text.empty()) keys_.Text(event.Text, keys);
}

void PlayerMachine::HandleInPlay(const PlayerEvent& event, const KeystrokeSink& keys) {
  // The text of a key press comes right after the press itself.
  if (event.What != Kind::Text) keys_.EndOfText(keys);
  switch (event.What) {
    case Kind::KeyDown:
      HandleKeyDown(event, keys);
      break;
    case Kind::KeyUp:
      typematic_.Release(event.Id);
      break;
    case Kind::Text:
      if (!dropText_ && !controls_.Paused()) keys_.Text(event.Text, keys);
      break;
    case Kind::KeysLost:
      // Keys let go of elsewhere are never seen going up.
      typematic_.ReleaseAll();
      break;
    case Kind::AttentionLost:
      typematic_.ReleaseAll();
      controls_.AttentionLost(pauseOnAttentionLoss_, platform_.RealMicros());
      break;
    case Kind::AttentionBack:
      controls_.AttentionBack(platform_.RealMicros());
      break;
    case Kind::Click:
    case Kind::Again:
      // These two matter only on the screens after a run.
      break;
    case Kind::Close:
      // Does not return: it throws out of the event callback and the wait around it.
      EndAtOnce();
  }
}

void PlayerMachine::TakeEvents(const KeystrokeSink& keys) {
  const KeystrokeSink typing = typematic_.Typing(keys);
  platform_.TakeEvents([&](const PlayerEvent& event) { HandleInPlay(event, typing); });
  // Settles a keypad key that was the last event of this batch; otherwise it would stay held until
  // the next call.
  keys_.EndOfText(typing);
}

// Returns only when the machine is not paused, so the program stands still inside its own wait or
// poll. Typed keys and the held key's repeat both go to keys.
void PlayerMachine::TakeEventsAndPause(const KeystrokeSink& keys) {
  TakeEvents(keys);
  while (controls_.Paused()) {
    UpdateMark();
    platform_.ShowWhilePaused();
    // The argument is not used while paused; Sleep then picks a wake time on the real clock.
    Sleep(0);
    TakeEvents(keys);
  }
  UpdateMark();
  // The clock is asked only while a key is held: the program waits often.
  if (typematic_.RepeatComing()) typematic_.TypeRepeat(platform_.NowMicros(), keys);
}

// Two clocks meet here: micros is machine time, as NowMicros gives it, while a note's end is real
// time, and 0 means there is none. While paused only real time counts: at 1,000,000 with an idle
// step of 10,000, a note ending at 1,004,000 brings the wake forward from 1,010,000.
void PlayerMachine::Sleep(int64_t micros) {
  // A note's end wakes the machine to take its mark away.
  const int64_t noteEnd = controls_.NoteEndsAt();
  if (!controls_.Paused()) {
    platform_.SleepUntil(micros, noteEnd);
    return;
  }
  const int64_t later = platform_.RealMicros() + platform_.IdleMicros();
  platform_.SleepUntilReal(noteEnd != 0 ? std::min(later, noteEnd) : later);
}

// The PC's font has no multiplication sign.
void PlayerMachine::ShowReplaySpeed(int speed) {
  controls_.ShowNote(Say(Text::ReplaySpeed, {{"speed", std::to_string(speed)}}),
                     MachineControls::kLoudnessNoteMicros, platform_.RealMicros());
}

// Waiting notes are handed over before the mark is updated, all with the same real time, so that a
// new note can appear in this same pass.
void PlayerMachine::UpdateMark() {
  const int64_t now = platform_.RealMicros();
  while (const std::optional<std::string> note = platform_.TakeNote()) {
    controls_.ShowNote(*note, MachineControls::kFileNoteMicros, now);
  }
  controls_.UpdateMark(now);
}

void PlayerMachine::EndAtOnce() {
  // Set before the throw, since nothing after it runs; AfterRun and AfterReplay read it to leave
  // without a screen.
  endedAtOnce_ = true;
  platform_.EndAtOnce();
  throw ProgramEnd{0};
}

// A wait ends on time: the picture is shown only while there is time for it,
// otherwise by the next wait or poll.
void PlayerMachine::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    TakeEventsAndPause(keys);
    platform_.ShowInWait(micros);
    // Tested after events and picture, so a wait whose time has already passed still takes input
    // once.
    if (platform_.NowMicros() >= micros) return;
    // Waking early is harmless: every wake just starts another round, and only the clock ends the
    // wait.
    Sleep(typematic_.WakeBy(platform_.WakeForShow(micros)));
  }
}

// Wraps the caller's sink to notice that something was typed. The wrapper sees repeats of a held
// key too, and one round may deliver several keystrokes before the wait returns.
void PlayerMachine::WaitForKeystroke(const KeystrokeSink& keys) {
  bool typed = false;
  const KeystrokeSink noteTyped = [&](Keystroke key) {
    typed = true;
    keys(key);
  };
  for (;;) {
    TakeEventsAndPause(noteTyped);
    if (typed) return;
    platform_.ShowIfDue();
    Sleep(typematic_.WakeBy(platform_.WakeForShow(platform_.NowMicros() + platform_.IdleMicros())));
  }
}

void PlayerMachine::PollKeystrokes(const KeystrokeSink& keys) {
  TakeEventsAndPause(keys);
  platform_.ShowIfDue();
}

void PlayerMachine::PauseMachine() {
  platform_.PauseTime();
  // A key held as the pause begins must not go on repeating after it.
  typematic_.ReleaseAll();
}

void PlayerMachine::ResumeMachine() { platform_.ResumeTime(); }

bool PlayerMachine::SaveRecording() {
  if (recording_ == nullptr) return false;
  platform_.SaveRecording(*recording_);
  return true;
}

// Gives the choice an event makes, or nothing if the wait goes on. Close and Again answer at once,
// without the rules or limits, so Close leaves even where CanLeave is false.
std::optional<PlayerMachine::AfterRunChoice> PlayerMachine::AfterRunAnswerOf(
    const PlayerEvent& event, AfterRunState state, const AfterRunLimits& limits) {
  const int64_t now = platform_.RealMicros();
  AfterRunInput input = AfterRunInput::OtherKey;
  switch (event.What) {
    case Kind::Close:
      return AfterRunChoice::Leave;
    case Kind::Again:
      return AfterRunChoice::Again;
    case Kind::AttentionLost:
      controls_.AttentionLost(pauseOnAttentionLoss_, now);
      return std::nullopt;
    case Kind::AttentionBack:
      controls_.AttentionBack(now);
      return std::nullopt;
    case Kind::Click:
      input = AfterRunInput::Click;
      break;
    case Kind::KeyDown:
      if (event.Repeat || (event.Machine == MachineKey::None && !event.Answers)) {
        return std::nullopt;
      }
      // A machine key counts as such first, even if it is also Enter or Esc.
      input = event.Machine != MachineKey::None ? AfterRunInput::MachineKey
              : event.Key == PcKey::Enter       ? AfterRunInput::Enter
              : event.Key == PcKey::Esc         ? AfterRunInput::Esc
                                                : AfterRunInput::OtherKey;
      break;
    case Kind::KeyUp:
    case Kind::Text:
    case Kind::KeysLost:
      return std::nullopt;
  }
  // As in play, the key that ends a pause does nothing else.
  if (input != AfterRunInput::MachineKey && controls_.Paused()) {
    // A click can end the pause as well, so it is passed on as an answering key that is no machine
    // key.
    controls_.KeyDown(MachineKey::None, true, now);
    return std::nullopt;
  }
  switch (AfterRunRuleOf(state, input, event.Machine).Answer) {
    case AfterRunAnswer::AsInPlay:
      controls_.KeyDown(event.Machine, event.Answers, now);
      return std::nullopt;
    case AfterRunAnswer::Again:
      return AfterRunChoice::Again;
    case AfterRunAnswer::Done:
      // Where leaving is not allowed, Done starts another run, while a Leave answer is ignored
      // below.
      return limits.CanLeave ? AfterRunChoice::Leave : AfterRunChoice::Again;
    case AfterRunAnswer::Leave:
      break;
  }
  if (!limits.CanLeave) return std::nullopt;
  return AfterRunChoice::Leave;
}

PlayerMachine::AfterRunChoice PlayerMachine::AfterRun(std::string_view console,
                                                      const AfterRunLimits& limits) {
  // The flag is tested first, so a program ended at once never puts up the text screen.
  if (endedAtOnce_ || !platform_.ShowTextScreen(console)) {
    platform_.TextScreenDone(true);
    return AfterRunChoice::Leave;
  }
  return AwaitAnswer(AfterRunState::TextScreen,
                     limits.HintOnPicture ? Say(Text::EndScreenHint) : "", limits);
}

PlayerMachine::AfterRunChoice PlayerMachine::AfterReplay(const std::string& report,
                                                         const AfterRunLimits& limits) {
  if (endedAtOnce_ || !platform_.HoldLastPicture()) {
    platform_.TextScreenDone(true);
    return AfterRunChoice::Leave;
  }
  return AwaitAnswer(AfterRunState::ReplayEnd, report, limits);
}

PlayerMachine::AfterRunChoice PlayerMachine::AwaitAnswer(AfterRunState state,
                                                         const std::string& hint,
                                                         const AfterRunLimits& limits) {
  platform_.SetSpeaker(0);
  // Keys held as the game ended are let go of on this screen, unseen.
  typematic_.ReleaseAll();
  afterRun_ = state;
  controls_.SetEndScreen(hint, platform_.RealMicros());
  // A TimeoutMicros of 0 means no limit: the deadline is still computed, but neither tested nor
  // slept to.
  int64_t deadline = platform_.NowMicros() + limits.TimeoutMicros;
  std::optional<AfterRunChoice> choice;
  while (!choice) {
    bool keyTaken = false;
    platform_.TakeEvents([&](const PlayerEvent& event) {
      // Once one event has made the choice, the rest of the batch is taken and ignored.
      if (choice) return;
      choice = AfterRunAnswerOf(event, state, limits);
      // Any fresh key press or click counts, even one that answers nothing.
      keyTaken |= (event.What == Kind::KeyDown && !event.Repeat) || event.What == Kind::Click;
    });
    // The player is there: the wait for an answer begins again.
    if (keyTaken) deadline = platform_.NowMicros() + limits.TimeoutMicros;
    UpdateMark();
    if (controls_.Paused()) {
      platform_.ShowWhilePaused();
    } else {
      platform_.ShowIfDue();
    }
    // The mark and picture are brought up to date once more before an answer ends the loop.
    if (choice) break;
    const int64_t now = platform_.NowMicros();
    if (limits.TimeoutMicros != 0 && now >= deadline) {
      choice = AfterRunChoice::Leave;
      break;
    }
    const int64_t later = now + platform_.IdleMicros();
    // Woken for the show the refresh held back: the text screen follows the
    // program's last picture within a refresh.
    Sleep(platform_.WakeForShow(limits.TimeoutMicros != 0 ? std::min(deadline, later) : later));
  }
  afterRun_.reset();
  controls_.SetEndScreen("", platform_.RealMicros());
  // A new run begins as it should: not paused.
  if (controls_.Paused()) controls_.KeyDown(MachineKey::Pause, true, platform_.RealMicros());
  // The platform is told true when the player leaves and false when another run follows.
  platform_.TextScreenDone(*choice == AfterRunChoice::Leave);
  return *choice;
}

}  // namespace wellenfloh
