#include "reliability/soak_script.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace wellenfloh::test {
namespace {

// splitmix64: the same numbers from the same seed on every machine.
class Dice {
 public:
  explicit Dice(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in low .. high, both included.
  int64_t Between(int64_t low, int64_t high) {
    return low + static_cast<int64_t>(Next() % static_cast<uint64_t>(high - low + 1));
  }
  bool Percent(int chance) { return Between(1, 100) <= chance; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<size_t>(Between(0, static_cast<int64_t>(from.size()) - 1))];
  }

 private:
  uint64_t state_;
};

// Keys by what they do in the game, as wellenfloh-sim names them.
const std::vector<std::string> kSteering = {"Up", "Down", "Left",  "Right", "H",     "P",  "K",
                                            "M",  "Plus", "Minus", "Space", "Space", "Up", "Down"};
const std::vector<std::string> kNoise = {
    "a",   "b",   "e",         "k",    "m",   "h",    "p",    "q",   "x",   "z",
    "A",   "Q",   "Z",         "0",    "1",   "7",    "9",    ".",   ",",   "#",
    "*",   "ä",   "ö",         "ü",    "ß",   "Ä",    "F1",   "F2",  "F5",  "F9",
    "F10", "Tab", "Backspace", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Enter"};
// Noise that leaves the menu as it is: no Enter, no K or M, neither of the
// cursor keys left and right.
const std::vector<std::string> kMenuNoise = {"a",   "x",   "Z",     "5",   "ö",    "F1",
                                             "F10", "Tab", "Home",  "Up",  "Down", "Esc",
                                             "H",   "P",   "Space", "Plus"};

// One key a frame at the most, and an extended key takes two.
constexpr int64_t kMenuKeyGapMs = 500;
// Long enough for a full keyboard buffer of extended keys to drain.
constexpr int64_t kAfterFloodMs = 6000;
constexpr int64_t kPlayScriptMs = 600000;
// The game-start animation runs at most 198 frames.
constexpr int64_t kStartAnimationMs = 33000;

class ScriptWriter {
 public:
  void Key(int64_t ms, const std::string& key) { keys_.push_back({ms, key}); }
  // No other key from a second before ms to two seconds after it, so that
  // the key at ms is the one a frame ends on.
  void KeyAlone(int64_t ms, const std::string& key) {
    quiet_.push_back(ms);
    Key(ms, key);
  }
  std::string Text() const {
    std::string text;
    for (const auto& [ms, key] : keys_) {
      bool alone = true;
      for (int64_t q : quiet_) alone = alone && (ms == q || ms < q - 1000 || ms > q + 2000);
      if (!alone) continue;
      if (!text.empty()) text += ' ';
      text += std::to_string(ms) + ":" + key;
    }
    return text;
  }

 private:
  std::vector<std::pair<int64_t, std::string>> keys_;
  std::vector<int64_t> quiet_;
};

std::string ClockText(int64_t hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", static_cast<int>(hundredths / 360000),
                static_cast<int>(hundredths / 6000 % 60), static_cast<int>(hundredths / 100 % 60),
                static_cast<int>(hundredths % 100));
  return text;
}

// Keys that change nothing in the menu, at their own pace or as a flood.
int64_t MenuNoise(Dice& dice, ScriptWriter& script, int64_t ms) {
  if (dice.Percent(30)) {
    const int64_t end = ms + dice.Between(300, 1000);
    for (; ms < end; ms += 10) script.Key(ms, dice.Pick(kMenuNoise));
    return ms + kAfterFloodMs;
  }
  for (int64_t n = dice.Between(1, 4); n > 0; --n, ms += kMenuKeyGapMs)
    script.Key(ms, dice.Pick(kMenuNoise));
  return ms;
}

// Through the menu to the start of the game, or to "Ende". Returns the time
// of the last key.
int64_t TitleKeys(Dice& dice, ScriptWriter& script, bool& choosesEnde) {
  int64_t ms = dice.Between(300, 1500);
  if (dice.Percent(30)) ms = MenuNoise(dice, script, ms);
  int selection = 1;
  choosesEnde = dice.Percent(2);
  if (!choosesEnde && dice.Percent(40)) {
    script.Key(ms, "Right");
    script.Key(ms += kMenuKeyGapMs, "Enter");
    // The box takes one character; a cursor key's second one moves the
    // highlight in the next menu frame.
    const std::string closer = dice.Percent(50) ? dice.Pick(kNoise) : dice.Pick(kSteering);
    script.Key(ms += 2 * kMenuKeyGapMs, closer);
    selection = closer == "Left" ? 1 : closer == "Right" ? 3 : 2;
    ms += kMenuKeyGapMs;
    if (dice.Percent(30)) ms = MenuNoise(dice, script, ms);
  }
  const int target = choosesEnde ? 3 : 1;
  while (selection != target) {
    script.Key(ms, "Left");
    ms += kMenuKeyGapMs;
    selection = selection == 1 ? 3 : selection - 1;
  }
  script.Key(ms, "Enter");
  return ms;
}

void PlayKeys(Dice& dice, ScriptWriter& script, int64_t ms) {
  // Random keys lose the fish within half a minute or so; an early Esc
  // takes most games on to the dragon, and a second one, while it rises or
  // fights, many of them on to level 2.
  if (dice.Percent(65)) {
    const int64_t first = ms + kStartAnimationMs + dice.Between(0, 8000);
    script.KeyAlone(first, "Esc");
    if (dice.Percent(75)) script.KeyAlone(first + dice.Between(22000, 45000), "Esc");
  }
  // Keys typed during the start animation wait for play, as long as the
  // keyboard buffer holds them.
  if (!dice.Percent(20)) ms += kStartAnimationMs;
  // Spells of one kind each, until long after any game is over.
  const int64_t end = ms + kPlayScriptMs;
  while (ms < end) {
    const int kind = static_cast<int>(dice.Between(1, 100));
    if (kind <= 2) {
      script.Key(ms += dice.Between(100, 3000), "Esc");
    } else if (kind <= 22) {  // quiet
      ms += dice.Between(1000, 15000);
    } else if (kind <= 67) {  // playing, one to six keys a second
      const int64_t until = ms + dice.Between(3000, 20000), gap = 1000 / dice.Between(1, 6);
      for (; ms < until; ms += dice.Between(gap / 2, gap * 3 / 2))
        script.Key(ms, dice.Pick(kSteering));
    } else if (kind <= 87) {  // typing anything else
      const int64_t until = ms + dice.Between(2000, 10000), gap = 1000 / dice.Between(1, 5);
      for (; ms < until; ms += dice.Between(gap / 2, gap * 3 / 2))
        script.Key(ms, dice.Pick(kNoise));
    } else {  // a flood of 100 keys a second
      const int64_t until = ms + dice.Between(500, 3000);
      for (; ms < until; ms += 10)
        script.Key(ms, dice.Percent(50) ? dice.Pick(kSteering) : dice.Pick(kNoise));
    }
  }
}

}  // namespace

SoakGame MakeSoakGame(uint64_t seed) {
  Dice dice(seed);
  SoakGame game;
  constexpr int64_t kDay = 24 * 360000, kLastTwoMinutes = 2 * 6000;
  game.Clock = ClockText(dice.Percent(1) ? kDay - dice.Between(1, kLastTwoMinutes)
                                         : dice.Between(0, kDay - 1));
  ScriptWriter script;
  const int64_t start = TitleKeys(dice, script, game.ChoosesEnde);
  if (!game.ChoosesEnde) PlayKeys(dice, script, start + dice.Between(0, 3000));
  game.Script = script.Text();
  return game;
}

}  // namespace wellenfloh::test
