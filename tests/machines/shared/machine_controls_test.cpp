#include "machines/shared/machine_controls.h"
#include "machines/shared/saved_files.h"
#include "machines/shared/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wellenfloh {
namespace {

using Place = KeyPress::Place;

// The keys as a player presses them, on every machine alike.
TEST(MachineKeys, EachChordIsOneMachineKeyAndNothingElseIs) {
  struct Case {
    KeyPress Press;
    MachineKey Expected;
  };
  const Case cases[] = {
      {{Place::Pause, 0, false, false}, MachineKey::Pause},
      {{Place::Pause, 0, true, true}, MachineKey::Pause},  // whatever else is held
      {{Place::Other, 'p', true, false}, MachineKey::Pause},
      {{Place::Other, 'm', true, false}, MachineKey::Mute},
      {{Place::Other, '+', true, false}, MachineKey::Louder},
      {{Place::Other, '=', true, false}, MachineKey::Louder},
      {{Place::KeypadPlus, '+', true, false}, MachineKey::Louder},
      {{Place::Other, '-', true, false}, MachineKey::Softer},
      {{Place::KeypadMinus, '-', true, false}, MachineKey::Softer},
      {{Place::Enter, 0, false, true}, MachineKey::Fullscreen},
      {{Place::Other, 's', true, false}, MachineKey::Screenshot},
      {{Place::Other, 'a', true, false}, MachineKey::SaveRecording},
      {{Place::Other, 'a', false, false}, MachineKey::None},
      // Without their modifier they are the game's keys.
      {{Place::Other, 'p', false, false}, MachineKey::None},
      {{Place::KeypadPlus, '+', false, false}, MachineKey::None},
      {{Place::Enter, 0, false, false}, MachineKey::None},
      // AltGr is Ctrl and Alt on some desktops: what it types is the game's.
      {{Place::Other, 'm', true, true}, MachineKey::None},
      {{Place::Enter, 0, true, true}, MachineKey::None},
      {{Place::Other, 'x', true, false}, MachineKey::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MachineKeyOf(c.Press), c.Expected)
        << static_cast<int>(c.Press.Where) << " '" << c.Press.Character << "' ctrl " << c.Press.Ctrl
        << " alt " << c.Press.Alt;
  }
}

// Every machine key has a way to press it and a line in the documents.
TEST(MachineKeys, EveryKeyIsBoundAndDescribed) {
  for (MachineKey key :
       {MachineKey::Pause, MachineKey::Mute, MachineKey::Louder, MachineKey::Softer,
        MachineKey::Fullscreen, MachineKey::Screenshot, MachineKey::SaveRecording}) {
    bool bound = false, described = false;
    for (size_t i = 0; i < kMachineKeyBindingCount; ++i) bound |= kMachineKeyBindings[i].Key == key;
    for (size_t i = 0; i < kMachineKeyCount; ++i) described |= kMachineKeys[i].Key == key;
    EXPECT_TRUE(bound && described) << static_cast<int>(key);
  }
}

// What the platform was asked to do, in order.
class PanelLog : public MachinePanel {
 public:
  std::vector<std::string> Calls;
  std::string Mark;
  void PauseMachine() override { Calls.push_back("pause"); }
  void ResumeMachine() override { Calls.push_back("resume"); }
  void LoudnessChanged(const Loudness& l) override {
    Calls.push_back("loudness " + std::to_string(l.Percent) + (l.Muted ? " muted" : ""));
  }
  void ToggleFullscreen() override { Calls.push_back("fullscreen"); }
  void TakeScreenshot() override { Calls.push_back("screenshot"); }
  bool SaveRecording() override {
    Calls.push_back("save recording");
    return Recorded;
  }
  bool Recorded = true;
  void ShowMark(const std::string& mark) override { Mark = mark; }
};

struct State {
  bool Paused = false;
  int Percent = 50;
  int64_t SinceNote = -1;  // micros since a loudness note began; -1 for none
};

struct Press {
  MachineKey Key;
  bool EndsPause;  // false for Shift and the like, or a gamepad's stick
};

struct Outcome {
  bool Typed;
  bool Paused;
  std::string Mark;
};

constexpr int64_t kStart = 10000000;

// Brings fresh controls into state, presses the key 10 ms later, and reads
// the mark later still.
Outcome PressIn(const State& state, Press press, int64_t markLater = 0) {
  PanelLog panel;
  Loudness loudness;
  loudness.Percent = state.Percent;
  MachineControls controls(panel, loudness);
  int64_t now = kStart;
  if (state.SinceNote >= 0) {
    controls.KeyDown(MachineKey::Softer, true, now);
    controls.KeyDown(MachineKey::Louder, true, now);
    now += state.SinceNote;
  }
  if (state.Paused) controls.KeyDown(MachineKey::Pause, true, now);
  now += 10000;
  const bool typed = controls.KeyDown(press.Key, press.EndsPause, now);
  controls.UpdateMark(now + markLater);
  return {typed, controls.Paused(), panel.Mark};
}

// (state, key) -> (typed or not, paused or not, the mark shown).
TEST(MachineControls, EachKeyInEachStateTypesPausesAndMarksAsItShould) {
  struct Case {
    State Before;
    Press Key;
    Outcome Expected;
  };
  const State running{}, paused{true}, loudest{false, 100}, pausedNoting{true, 50, 0};
  const Case cases[] = {
      {running, {MachineKey::None, true}, {true, false, ""}},
      {running, {MachineKey::Pause, true}, {false, true, "PAUSE"}},
      {paused, {MachineKey::Pause, true}, {false, false, ""}},
      // Any key ends a pause and is not typed; Shift and the like do not.
      {paused, {MachineKey::None, true}, {false, false, ""}},
      {paused, {MachineKey::None, false}, {false, true, "PAUSE"}},
      // The loudness changes in a pause without ending it; its note shows
      // first.
      {paused, {MachineKey::Louder, true}, {false, true, "Lautstärke 60 %"}},
      {running, {MachineKey::Mute, true}, {false, false, "Ton aus"}},
      {running, {MachineKey::Softer, true}, {false, false, "Lautstärke 40 %"}},
      {loudest, {MachineKey::Louder, true}, {false, false, "Lautstärke 100 %"}},
      {running, {MachineKey::Fullscreen, true}, {false, false, ""}},
      {paused, {MachineKey::Screenshot, true}, {false, true, "PAUSE"}},
      {paused, {MachineKey::SaveRecording, true}, {false, true, "PAUSE"}},
      // A key while a note runs in a pause: the pause ends, the note stays.
      {pausedNoting, {MachineKey::None, true}, {false, false, "Lautstärke 50 %"}},
  };
  for (const Case& c : cases) {
    const Outcome got = PressIn(c.Before, c.Key);
    SCOPED_TRACE(testing::Message()
                 << "paused " << c.Before.Paused << " percent " << c.Before.Percent << " key "
                 << static_cast<int>(c.Key.Key) << " endsPause " << c.Key.EndsPause);
    EXPECT_EQ(got.Typed, c.Expected.Typed);
    EXPECT_EQ(got.Paused, c.Expected.Paused);
    EXPECT_EQ(got.Mark, c.Expected.Mark);
  }
}

// A note runs out back to what stands beneath it: PAUSE in a pause, the end
// screen's hint there, nothing otherwise.
TEST(MachineControls, ANoteRunsOutToWhatStandsBeneathIt) {
  const int64_t justBefore = MachineControls::kLoudnessNoteMicros - 1;
  const int64_t after = MachineControls::kLoudnessNoteMicros;
  EXPECT_EQ(PressIn({true}, {MachineKey::Mute, true}, justBefore).Mark, "Ton aus");
  EXPECT_EQ(PressIn({true}, {MachineKey::Mute, true}, after).Mark, "PAUSE");
  EXPECT_EQ(PressIn({}, {MachineKey::Mute, true}, after).Mark, "");

  PanelLog panel;
  MachineControls controls(panel, Loudness{});
  controls.SetEndScreen(Say(Text::EndScreenHint), kStart);
  EXPECT_EQ(panel.Mark, Say(Text::EndScreenHint));
  controls.ShowNote("Bildschirmfoto: /tmp/x.png", MachineControls::kFileNoteMicros, kStart);
  EXPECT_EQ(panel.Mark, "Bildschirmfoto: /tmp/x.png");
  controls.UpdateMark(kStart + MachineControls::kFileNoteMicros);
  EXPECT_EQ(panel.Mark, Say(Text::EndScreenHint));
  EXPECT_EQ(controls.NoteEndsAt(), 0);
}

// The platform is asked for each effect once, in order; a pause for the
// window's attention ends when it comes back, a pause by key does not.
TEST(MachineControls, ThePlatformIsAskedForEachEffectAndAttentionEndsItsOwnPause) {
  PanelLog panel;
  MachineControls controls(panel, Loudness{});
  controls.KeyDown(MachineKey::Louder, true, kStart);
  controls.KeyDown(MachineKey::Mute, true, kStart);
  controls.AttentionLost(true, kStart);
  controls.AttentionBack(kStart);
  controls.AttentionLost(false, kStart);
  controls.KeyDown(MachineKey::Pause, true, kStart);
  controls.AttentionBack(kStart);
  controls.KeyDown(MachineKey::Screenshot, true, kStart);
  controls.KeyDown(MachineKey::Fullscreen, true, kStart);
  controls.KeyDown(MachineKey::SaveRecording, true, kStart);
  const std::vector<std::string> expected = {
      "loudness 60", "loudness 60 muted", "pause",      "resume",
      "pause",       "screenshot",        "fullscreen", "save recording"};
  EXPECT_EQ(panel.Calls, expected);
  EXPECT_TRUE(controls.Paused());
  EXPECT_TRUE(controls.CurrentLoudness().Muted);
  // In a replay there is nothing to save, and the note says so.
  panel.Recorded = false;
  controls.KeyDown(MachineKey::SaveRecording, true, kStart);
  EXPECT_EQ(panel.Mark, Say(Text::NothingRecorded));
}

}  // namespace
}  // namespace wellenfloh
