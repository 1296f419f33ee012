/*
 * Feeds key presses and text to a PcKeyboard and compares the keystrokes its sink collects, in
 * order; a keypad key stays undecided until Text or EndOfText follows.
 */
#include "machines/shared/pc_keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/keyboard.h"

namespace wellenfloh {
namespace {

struct Typed {
  std::vector<Keystroke> Keys;
  // The sink captures this object's address, so the Typed must stay in place while the sink is in
  // use.
  KeystrokeSink Sink() {
    return [this](Keystroke k) { Keys.push_back(k); };
  }
};

TEST(PcKeyboard, GivesEachKeyThatTypesNoTextItsBiosKeystroke) {
  struct Case {
    PcKey Key;
    Keystroke Stroke;
  };
  const Case cases[] = {
      {PcKey::Enter, {13, scan::Enter}}, {PcKey::Esc, {27, scan::Esc}},
      {PcKey::Up, {0, scan::Up}},        {PcKey::Right, {0, scan::Right}},
      {PcKey::F1, {0, scan::F1}},        {PcKey::F10, {0, static_cast<uint8_t>(scan::F1 + 9)}},
  };
  for (const Case& c : cases) {
    Typed t;
    PcKeyboard keyboard;
    keyboard.KeyDown(c.Key, t.Sink());
    ASSERT_EQ(t.Keys.size(), 1u) << static_cast<int>(c.Key);
    EXPECT_EQ(t.Keys[0], c.Stroke) << static_cast<int>(c.Key);
  }
}

TEST(PcKeyboard, AKeypadKeyIsACursorKeyUnlessItsTextFollows) {
  PcKeyboard keyboard;
  Typed t;
  keyboard.KeyDown(PcKey::Keypad8, t.Sink());
  EXPECT_TRUE(t.Keys.empty());
  // No text came, so the held key becomes Up; after the second press "8" replaces it and EndOfText
  // adds nothing.
  keyboard.EndOfText(t.Sink());
  keyboard.KeyDown(PcKey::Keypad8, t.Sink());
  keyboard.Text("8", t.Sink());
  keyboard.EndOfText(t.Sink());
  const std::vector<Keystroke> expected = {{0, scan::Up}, {'8', 0}};
  EXPECT_EQ(t.Keys, expected);
}

TEST(PcKeyboard, TypesTheCodePage437FormOfTextAndDropsWhatHasNone) {
  PcKeyboard keyboard;
  Typed t;
  // Dropped are the euro sign, the DEL control character and a UTF-8 lead byte with nothing after
  // it.
  keyboard.Text("aÄß€\x7F\xC3", t.Sink());
  const std::vector<Keystroke> expected = {{'a', 0}, {0x8E, 0}, {0xE1, 0}};
  EXPECT_EQ(t.Keys, expected);
}

}  // namespace
}  // namespace wellenfloh
