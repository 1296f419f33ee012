// The player machine on a platform of virtual time: timed events in, the
// keystrokes the program is typed, the machine's clock, the marks, the
// files asked for and the answer after the run out.

#include "machines/shared/player_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "machines/recording/recording_file.h"
#include "machines/shared/pausable_time.h"
#include "machines/shared/saved_files.h"
#include "machines/shared/texts.h"
#include "pc/machine.h"

namespace wellenfloh {
namespace {

using Kind = PlayerEvent::Kind;

constexpr int64_t kMs = 1000;

// A platform whose clock moves only when the machine sleeps, to the time it
// sleeps until or the next event, whichever comes first.
class FakePlatform : public PlayerPlatform {
 public:
  struct Timed {
    int64_t RealMs;
    PlayerEvent Event;
  };

  explicit FakePlatform(std::vector<Timed> events) : events_(std::move(events)) {}

  std::vector<std::string> Calls;  // what the machine asked for, with the real time in ms
  bool TextScreenShows = true;

  bool OpenDisplay() override { return true; }
  void CloseDisplay() override {}
  int64_t NowMicros() override { return time_.Now(real_); }
  int64_t RealMicros() override { return real_; }
  int64_t StartTimeOfDayMicros() override { return 0; }
  void PauseTime() override {
    time_.Pause(real_);
    Note("pause");
  }
  void ResumeTime() override {
    time_.Resume(real_);
    Note("resume");
  }
  void TakeEvents(const PlayerEventSink& events) override {
    while (next_ < events_.size() && events_[next_].RealMs * kMs <= real_) {
      events(events_[next_++].Event);
    }
  }
  void SleepUntil(int64_t micros, int64_t realBy) override {
    const int64_t real = time_.RealAt(micros);
    Advance(realBy != 0 ? std::min(real, realBy) : real);
  }
  void SleepUntilReal(int64_t real) override { Advance(real); }
  int64_t IdleMicros() const override { return 50 * kMs; }
  void SetSpeaker(uint16_t) override {}
  void LoudnessChanged(const Loudness& loudness) override {
    Note("loudness " + std::to_string(loudness.Percent) + (loudness.Muted ? " muted" : ""));
  }
  void Present(const Screen&) override {}
  void ShowInWait(int64_t) override {}
  int64_t WakeForShow(int64_t micros) const override { return micros; }
  void ShowIfDue() override {}
  void ShowWhilePaused() override {}
  void ShowMark(const std::string& mark, bool afterRun) override {
    Note("mark \"" + mark + "\"" + (afterRun ? " after the run" : ""));
  }
  void ToggleFullscreen() override { Note("fullscreen"); }
  void TakeScreenshot() override {
    Note("screenshot");
    notes_.push_back("Bild gespeichert");
  }
  void SaveRecording(const RecordingEncoder&) override {
    Note("save recording");
    notes_.push_back("Aufnahme gespeichert");
  }
  std::optional<std::string> TakeNote() override {
    if (notes_.empty()) return std::nullopt;
    std::string note = notes_.front();
    notes_.pop_front();
    return note;
  }
  bool ShowTextScreen(std::string_view console) override {
    Note("text screen \"" + std::string(console) + "\"");
    return TextScreenShows;
  }
  bool HoldLastPicture() override {
    Note("last picture held");
    return TextScreenShows;
  }
  void TextScreenDone(bool leave) override { Note(leave ? "leave" : "again"); }
  void EndAtOnce() override { Note("end at once"); }

 private:
  void Note(const std::string& call) { Calls.push_back(std::to_string(real_ / kMs) + " " + call); }
  void Advance(int64_t real) {
    const int64_t event =
        next_ < events_.size() ? events_[next_].RealMs * kMs : std::numeric_limits<int64_t>::max();
    real_ = std::max(real_, std::min(real, event));
    if (++sleeps_ > 1000000) throw std::runtime_error("the machine sleeps without end");
  }

  std::vector<Timed> events_;
  size_t next_ = 0;
  int64_t real_ = 0;
  PausableTime time_;
  std::deque<std::string> notes_;
  int sleeps_ = 0;
};

PlayerEvent Key(PcKey key, uint32_t id, const char* text = "") {
  PlayerEvent event;
  event.Id = id;
  event.Key = key;
  event.Text = text;
  return event;
}
PlayerEvent Letter(const char* text) { return Key(PcKey::Other, text[0], text); }
PlayerEvent Up(uint32_t id) {
  PlayerEvent event = PlayerEvent::Of(Kind::KeyUp);
  event.Id = id;
  return event;
}
PlayerEvent Machine(MachineKey key) {
  PlayerEvent event;
  event.Id = 1000;
  event.Machine = key;
  return event;
}
PlayerEvent Modifier() {
  PlayerEvent event = Key(PcKey::Other, 2000);
  event.Answers = false;
  return event;
}
PlayerEvent Text(const char* text) {
  PlayerEvent event = PlayerEvent::Of(Kind::Text);
  event.Text = text;
  return event;
}
PlayerEvent Repeat(PlayerEvent event) {
  event.Repeat = true;
  return event;
}
PlayerEvent Of(Kind what) { return PlayerEvent::Of(what); }

constexpr uint32_t kRight = 1, kKeypad8 = 2;

// What the program was typed, each keystroke with the machine's time in ms
// ("a@0", extended keys by their scan code: "<77>@500").
std::string Describe(Keystroke key, int64_t micros) {
  const std::string stroke = key.Char != 0 ? std::string(1, static_cast<char>(key.Char))
                                           : "<" + std::to_string(key.Scan) + ">";
  return stroke + "@" + std::to_string(micros / kMs);
}

struct Played {
  std::string Typed;
  int64_t MachineMs = 0, RealMs = 0;
  std::vector<std::string> Calls;
};

// The program waits in frames of 10 ms, reading every key, until the machine's
// time reaches untilMs; a recording is kept unless told otherwise.
Played Play(std::vector<FakePlatform::Timed> events, int64_t untilMs,
            bool pauseOnAttentionLoss = true, bool recorded = true) {
  FakePlatform platform(std::move(events));
  PlayerMachine machine(platform, Loudness{}, pauseOnAttentionLoss);
  const RecordingEncoder recording{RecordingHeader{}};
  if (recorded) machine.KeepRecording(&recording);
  Played played;
  const KeystrokeSink keys = [&](Keystroke key) {
    played.Typed += (played.Typed.empty() ? "" : " ") + Describe(key, machine.NowMicros());
  };
  while (machine.NowMicros() < untilMs * kMs) {
    machine.KeysWaiting(false);
    machine.WaitUntil(machine.NowMicros() + 10 * kMs, keys);
  }
  played.MachineMs = machine.NowMicros() / kMs;
  played.RealMs = platform.RealMicros() / kMs;
  played.Calls = platform.Calls;
  return played;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Timed presses in -> what the program is typed, and when.
TEST(PlayerMachine, KeysTypeAsThePcKeyboardAndItsRepeatTypeThem) {
  struct Case {
    const char* Name;
    std::vector<FakePlatform::Timed> Events;
    const char* Typed;
  };
  const Case cases[] = {
      {"a letter, its text with the press", {{100, Letter("a")}, {150, Up('a')}}, "a@100"},
      {"a letter, its text apart from the press",
       {{100, Key(PcKey::Other, 'a')}, {100, Text("a")}, {150, Up('a')}},
       "a@100"},
      {"a cursor key", {{100, Key(PcKey::Right, kRight)}, {150, Up(kRight)}}, "<77>@100"},
      {"a keypad key without text is a cursor key",
       {{100, Key(PcKey::Keypad8, kKeypad8)}, {150, Up(kKeypad8)}},
       "<72>@100"},
      {"a keypad key with text types it",
       {{100, Key(PcKey::Keypad8, kKeypad8)}, {100, Text("8")}, {150, Up(kKeypad8)}},
       "8@100"},
      {"the desktop's repeat, and its text, are dropped",
       {{100, Letter("a")},
        {130, Repeat(Key(PcKey::Other, 'a'))},
        {130, Text("a")},
        {140, Up('a')}},
       "a@100"},
      {"a held key repeats after half a second, at the PC's rate",
       {{100, Key(PcKey::Right, kRight)}, {850, Up(kRight)}},
       "<77>@100 <77>@600 <77>@691 <77>@783"},
      {"only the key pressed last repeats, and letting go of it ends the repeat",
       {{100, Key(PcKey::Right, kRight)}, {200, Letter("a")}, {750, Up('a')}, {1500, Up(kRight)}},
       "<77>@100 a@200 a@700"},
      {"keys lost elsewhere are let go of",
       {{100, Key(PcKey::Right, kRight)}, {300, Of(Kind::KeysLost)}},
       "<77>@100"},
      {"a machine key types nothing, not even its text",
       {{100, Machine(MachineKey::Louder)}, {100, Text("+")}},
       ""},
      {"a click types nothing", {{100, Of(Kind::Click)}}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Play(c.Events, 2000).Typed, c.Typed) << c.Name;
  }
}

// A pause lasts inside the program's wait: the machine's clock stands still
// for it, the key that ends it is not typed, and a key held into it
// repeats no more.
TEST(PlayerMachine, APauseStopsTheClockAndTheKeyThatEndsItIsNotTyped) {
  struct Case {
    const char* Name;
    bool PauseOnAttentionLoss;
    std::vector<FakePlatform::Timed> Events;
    const char* Typed;
    int64_t MachineAtRealMs3000;
  };
  const Case cases[] = {
      {"the Pause key, ended by a key",
       true,
       {{100, Machine(MachineKey::Pause)}, {500, Letter("a")}},
       "",
       2600},
      {"the Pause key, ended by the Pause key",
       true,
       {{100, Machine(MachineKey::Pause)}, {500, Machine(MachineKey::Pause)}},
       "",
       2600},
      {"Shift and a gamepad's stick do not end it",
       true,
       {{100, Machine(MachineKey::Pause)}, {300, Modifier()}, {500, Letter("a")}},
       "",
       2600},
      {"a loudness key changes the loudness in a pause, without ending it",
       true,
       {{100, Machine(MachineKey::Pause)}, {300, Machine(MachineKey::Softer)}, {500, Letter("a")}},
       "",
       2600},
      {"the attention lost and back",
       true,
       {{100, Of(Kind::AttentionLost)}, {500, Of(Kind::AttentionBack)}},
       "",
       2600},
      {"the attention lost, with pausing for it turned off",
       false,
       {{100, Of(Kind::AttentionLost)}, {500, Of(Kind::AttentionBack)}},
       "",
       3000},
      {"a key typed in the pause's text is not typed",
       true,
       {{100, Machine(MachineKey::Pause)}, {200, Text("x")}, {500, Letter("a")}},
       "",
       2600},
      {"a held key stops repeating in a pause and stays let go of after it",
       true,
       {{100, Key(PcKey::Right, kRight)}, {700, Machine(MachineKey::Pause)}, {900, Letter("b")}},
       "<77>@100 <77>@600 <77>@691",
       2800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The program waits until the machine's time reaches what the real
    // time would be at 3 s without the pause.
    FakePlatform platform(c.Events);
    PlayerMachine machine(platform, Loudness{}, c.PauseOnAttentionLoss);
    std::string typed;
    const KeystrokeSink keys = [&](Keystroke key) {
      typed += (typed.empty() ? "" : " ") + Describe(key, machine.NowMicros());
    };
    while (platform.RealMicros() < 3000 * kMs) {
      machine.KeysWaiting(false);
      machine.WaitUntil(std::min(machine.NowMicros() + 10 * kMs, 3000 * kMs), keys);
      if (machine.NowMicros() >= 3000 * kMs) break;
    }
    EXPECT_EQ(typed, c.Typed);
    EXPECT_EQ(machine.NowMicros() / kMs, c.MachineAtRealMs3000);
  }
}

// The machine keys' effects and their marks, with the real time in ms.
TEST(PlayerMachine, MachineKeysAskThePlatformAndMarkWhatTheyDid) {
  struct Case {
    const char* Name;
    bool Recorded;
    std::vector<FakePlatform::Timed> Events;
    std::vector<std::string> Calls;
  };
  const Case cases[] = {
      {"the pause's mark while it lasts",
       true,
       {{100, Machine(MachineKey::Pause)}, {400, Letter("a")}},
       {"0 mark \"\"", "100 pause", "100 mark \"PAUSE\"", "400 resume", "400 mark \"\""}},
      {"a loudness note for a moment",
       true,
       {{100, Machine(MachineKey::Mute)}},
       {"0 mark \"\"", "100 loudness 50 muted", "100 mark \"Ton aus\"", "1600 mark \"\""}},
      {"a screenshot, and its note once the platform has it",
       true,
       {{100, Machine(MachineKey::Screenshot)}},
       {"0 mark \"\"", "100 screenshot", "100 mark \"Bild gespeichert\"", "2600 mark \"\""}},
      {"saving the recording, also in a pause",
       true,
       {{100, Machine(MachineKey::Pause)},
        {200, Machine(MachineKey::SaveRecording)},
        {5000, Letter("a")}},
       {"0 mark \"\"", "100 pause", "100 mark \"PAUSE\"", "200 save recording",
        "200 mark \"Aufnahme gespeichert\"", "2700 mark \"PAUSE\"", "5000 resume",
        "5000 mark \"\""}},
      {"nothing to save in a replay",
       false,
       {{100, Machine(MachineKey::SaveRecording)}},
       {"0 mark \"\"", "100 mark \"" + Say(Text::NothingRecorded) + "\"", "2600 mark \"\""}},
      {"fullscreen",
       true,
       {{100, Machine(MachineKey::Fullscreen)}},
       {"0 mark \"\"", "100 fullscreen"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(Play(c.Events, 3000, true, c.Recorded).Calls), Joined(c.Calls)) << c.Name;
  }
}

// The program waits for a key: it gets the first typed, and the waits in
// between follow the events, not a sleep of their own.
TEST(PlayerMachine, AWaitForAKeyEndsWithTheFirstKeystroke) {
  FakePlatform platform({{100, Modifier()}, {250, Machine(MachineKey::Mute)}, {400, Letter("q")}});
  PlayerMachine machine(platform, Loudness{});
  std::string typed;
  machine.WaitForKeystroke([&](Keystroke key) { typed += Describe(key, machine.NowMicros()); });
  EXPECT_EQ(typed, "q@400");
  EXPECT_EQ(platform.RealMicros(), 400 * kMs);
}

// Closing the window or a signal ends the program at once, from inside the
// next wait, and leaves nothing to show after it.
TEST(PlayerMachine, ClosingEndsTheProgramAtOnceAndNothingFollows) {
  FakePlatform platform({{300, Of(Kind::Close)}});
  PlayerMachine machine(platform, Loudness{});
  int code = -1;
  try {
    machine.WaitUntil(5000 * kMs, [](Keystroke) {});
  } catch (const ProgramEnd& end) {
    code = end.Code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(platform.RealMicros(), 300 * kMs);
  EXPECT_EQ(machine.AfterRun("Ende\n", {6000 * kMs, true, true}),
            PlayerMachine::AfterRunChoice::Leave);
  EXPECT_EQ(Joined(platform.Calls), "0 mark \"\"\n300 end at once\n300 leave\n");
}

constexpr AfterRunLimits kWindow{6000 * kMs, true, true};
constexpr AfterRunLimits kPage{0, false, false};

struct AfterRunOutcome {
  const char* Choice;
  int64_t RealMs;
};

// The answer to events after a run, or after a replay with its report if
// one is given.
AfterRunOutcome AnswerAfterRun(const std::vector<FakePlatform::Timed>& events,
                               const AfterRunLimits& limits, std::vector<std::string>* calls,
                               const char* replayReport = nullptr) {
  FakePlatform platform(events);
  PlayerMachine machine(platform, Loudness{});
  const auto choice = replayReport != nullptr ? machine.AfterReplay(replayReport, limits)
                                              : machine.AfterRun("", limits);
  if (calls != nullptr) *calls = platform.Calls;
  return {choice == PlayerMachine::AfterRunChoice::Again ? "again" : "leave",
          platform.RealMicros() / kMs};
}

struct AfterRunCase {
  const char* Name;
  std::vector<FakePlatform::Timed> Events;
  AfterRunOutcome Window, Page;
};

// Each case's answer and when, in the window and on the page, after a run
// or (with its report) after a replay.
void ExpectAnswers(const std::vector<AfterRunCase>& cases, const char* replayReport = nullptr) {
  for (const AfterRunCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const auto& [limits, expected, where] :
         {std::tuple{kWindow, c.Window, "window"}, std::tuple{kPage, c.Page, "page"}}) {
      const AfterRunOutcome got = AnswerAfterRun(c.Events, limits, nullptr, replayReport);
      EXPECT_STREQ(got.Choice, expected.Choice) << where;
      EXPECT_EQ(got.RealMs, expected.RealMs) << where;
    }
  }
}

// Timed events after the run -> the answer and when, in the window and on
// the page (which has no time limit and cannot leave).
TEST(PlayerMachine, AfterTheRunEachInputAnswersAsTheTableSays) {
  PlayerEvent padStart = Key(PcKey::Enter, 5000);
  PlayerEvent stick = Key(PcKey::Right, 5001);
  stick.Answers = false;
  ExpectAnswers({
      {"no answer", {{20000, Of(Kind::Close)}}, {"leave", 6000}, {"leave", 20000}},
      {"Enter", {{1000, Key(PcKey::Enter, 10)}}, {"again", 1000}, {"again", 1000}},
      {"a gamepad's Start", {{1000, padStart}}, {"again", 1000}, {"again", 1000}},
      {"the desktop's repeat of Enter, then nothing",
       {{1000, Repeat(Key(PcKey::Enter, 10))}, {20000, Of(Kind::Close)}},
       {"leave", 6000},
       {"leave", 20000}},
      {"Esc",
       {{1000, Key(PcKey::Esc, 11)}, {20000, Of(Kind::Close)}},
       {"leave", 1000},
       {"leave", 20000}},
      {"another key",
       {{1000, Letter("x")}, {20000, Of(Kind::Close)}},
       {"leave", 1000},
       {"leave", 20000}},
      {"a click",
       {{1000, Of(Kind::Click)}, {20000, Of(Kind::Close)}},
       {"leave", 1000},
       {"leave", 20000}},
      {"Shift and a gamepad's stick are no answer",
       {{1000, Modifier()}, {2000, stick}, {20000, Of(Kind::Close)}},
       {"leave", 8000},
       {"leave", 20000}},
      {"a machine key is as in play, and the wait begins again",
       {{3000, Machine(MachineKey::Mute)}, {20000, Of(Kind::Close)}},
       {"leave", 9000},
       {"leave", 20000}},
      {"a pause holds the window's wait; the key that ends it is no answer",
       {{1000, Machine(MachineKey::Pause)}, {10000, Letter("x")}, {30000, Of(Kind::Close)}},
       {"leave", 16000},
       {"leave", 30000}},
      {"the page's own way to play again",
       {{1000, Of(Kind::Again)}},
       {"again", 1000},
       {"again", 1000}},
  });
}

// After the run the text screen shows, its hint lies over the picture where
// the platform wants it, the machine keys ask for what they ask in play,
// and a pause left over ends before the next run.
TEST(PlayerMachine, AfterTheRunTheMachineKeysWorkAndTheHintShows) {
  std::vector<std::string> calls;
  AnswerAfterRun({{1000, Machine(MachineKey::Screenshot)},
                  {4000, Machine(MachineKey::Pause)},
                  {4500, Of(Kind::Again)}},
                 kWindow, &calls);
  EXPECT_EQ(Joined(calls),
            "0 text screen \"\"\n"
            "0 mark \"Enter: noch einmal spielen\" after the run\n"
            "1000 screenshot\n"
            "1000 mark \"Bild gespeichert\" after the run\n"
            "3500 mark \"Enter: noch einmal spielen\" after the run\n"
            "4000 pause\n"
            "4000 mark \"PAUSE\" after the run\n"
            "4500 mark \"PAUSE\"\n"
            "4500 resume\n"
            "4500 mark \"\"\n"
            "4500 again\n");
  AnswerAfterRun({{1000, Key(PcKey::Enter, 10)}}, kPage, &calls);
  EXPECT_EQ(Joined(calls),
            "0 text screen \"\"\n0 mark \"\" after the run\n1000 mark \"\"\n1000 again\n");
}

// Without a window for the text screen the machine leaves at once.
TEST(PlayerMachine, WithoutATextScreenTheMachineLeavesAtOnce) {
  FakePlatform platform({{1000, Key(PcKey::Enter, 10)}});
  platform.TextScreenShows = false;
  PlayerMachine machine(platform, Loudness{});
  EXPECT_EQ(machine.AfterRun("Ende\n", kWindow), PlayerMachine::AfterRunChoice::Leave);
  EXPECT_EQ(Joined(platform.Calls), "0 text screen \"Ende\n\"\n0 leave\n");
}

// A replay that ran to its end holds its last picture with the report
// over it, where marks go in play; any answer but a machine key ends it:
// the window leaves, the page plays anew. The window's time for an answer
// holds as after a run.
TEST(PlayerMachine, AReplaysLastPictureStaysUntilTheViewerAnswers) {
  ExpectAnswers(
      {
          {"no answer", {{20000, Of(Kind::Close)}}, {"leave", 6000}, {"leave", 20000}},
          {"Enter", {{1000, Key(PcKey::Enter, 10)}}, {"leave", 1000}, {"again", 1000}},
          {"Esc", {{1000, Key(PcKey::Esc, 11)}}, {"leave", 1000}, {"again", 1000}},
          {"another key", {{1000, Letter("x")}}, {"leave", 1000}, {"again", 1000}},
          {"a tap", {{1000, Of(Kind::Click)}}, {"leave", 1000}, {"again", 1000}},
          {"the desktop's repeat of a key, then nothing",
           {{1000, Repeat(Letter("x"))}, {20000, Of(Kind::Close)}},
           {"leave", 6000},
           {"leave", 20000}},
          {"a machine key is as in play, and the wait begins again",
           {{3000, Machine(MachineKey::Mute)}, {20000, Of(Kind::Close)}},
           {"leave", 9000},
           {"leave", 20000}},
          {"the page's own way to play again",
           {{1000, Of(Kind::Again)}},
           {"again", 1000},
           {"again", 1000}},
      },
      "zu Ende");
  std::vector<std::string> calls;
  AnswerAfterRun({{1000, Letter("x")}}, kPage, &calls, "Die Wiedergabe ist zu Ende (9 Bilder).");
  EXPECT_EQ(Joined(calls),
            "0 last picture held\n"
            "0 mark \"Die Wiedergabe ist zu Ende (9 Bilder).\"\n"
            "1000 mark \"\"\n"
            "1000 again\n");
}

// Every machine key has its rule in every state after the run, and goes on
// doing there what it does in play.
TEST(PlayerMachine, EveryMachineKeyHasItsRuleAfterTheRun) {
  for (const AfterRunState state : {AfterRunState::TextScreen, AfterRunState::ReplayEnd}) {
    for (size_t i = 0; i < kMachineKeyCount; ++i) {
      const MachineKey key = kMachineKeys[i].Key;
      const AfterRunRule& rule = AfterRunRuleOf(state, AfterRunInput::MachineKey, key);
      EXPECT_EQ(rule.State, state) << kMachineKeys[i].Keys;
      EXPECT_EQ(rule.Key, key) << kMachineKeys[i].Keys;
      EXPECT_EQ(rule.Answer, AfterRunAnswer::AsInPlay) << kMachineKeys[i].Keys;
    }
  }
}

}  // namespace
}  // namespace wellenfloh
