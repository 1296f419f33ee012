#pragma once

// A title run on the headless machine: sprites that tell the title's pictures
// apart, keys typed between frames, and a record of every paced frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/sprite_table.h"
#include "pc/font.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "startup/startup.h"
#include "support/frame_hook.h"
#include "support/test_machine.h"
#include "timing/background_tune.h"
#include "title/title_screen.h"

namespace wellenfloh::test {

// Each picture the title shows has a colour of its own and a white pixel at
// its top-left corner, which marks where a copy of it was put.
constexpr uint8_t kSwimmerColor = 14, kCornerColor = 4, kReefColor = 2, kMarkColor = 15;
constexpr uint8_t kWater = 9;

inline std::vector<uint8_t> MarkedSprite(int slot, uint8_t color) {
  std::vector<uint8_t> bytes = PlainSprite(slot, color);
  const size_t rowBytes = ImagePlaneRowBytes((bytes[0] | bytes[1] << 8) + 1);
  for (size_t plane = 0; plane < 4; ++plane) bytes[kImageHeaderBytes + plane * rowBytes] |= 0x80;
  return bytes;
}

inline bool MarkAt(const TestMachine& t, int x, int y) { return t.Pixel(x, y) == kMarkColor; }

constexpr Keystroke kCursorLeft{0, scan::Left}, kCursorRight{0, scan::Right};
constexpr Keystroke kCursorUp{0, scan::Up}, kCursorDown{0, scan::Down};
constexpr Keystroke kEnterKey{13, scan::Enter}, kEscKey{27, scan::Esc};
inline Keystroke Typed(char c) { return {static_cast<uint8_t>(c), 0}; }

// The menu entry whose highlight bar shows, 0 for none, -1 for several.
inline int Highlighted(const TestMachine& t) {
  constexpr int kBarLeft[3] = {170, 290, 410};
  int found = 0;
  for (int entry = 1; entry <= 3; ++entry) {
    if (t.Pixel(kBarLeft[entry - 1], 179) == 5) found = found == 0 ? entry : -1;
  }
  return found;
}

// The pixels the 8 x 8 font paints for texts, as the screen would show them.
class TextMask {
 public:
  // text in code page 437, size as in SetTextStyle.
  TextMask& Add(int x, int y, int size, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const unsigned char* glyph = kFont8x8[static_cast<unsigned char>(text[i])];
      for (int row = 0; row < 8 * size; ++row) {
        for (int col = 0; col < 8 * size; ++col) {
          if (glyph[row / size] & (0x80 >> (col / size)))
            Set(x + static_cast<int>(i) * 8 * size + col, y + row);
        }
      }
    }
    return *this;
  }
  bool operator()(int x, int y) const { return on_[y * kScreenWidth + x]; }

 private:
  void Set(int x, int y) {
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) on_[y * kScreenWidth + x] = true;
  }
  std::vector<bool> on_ = std::vector<bool>(kScreenWidth * kScreenHeight);
};

// "" when every pixel of the rectangle has the expected colour, otherwise the
// first that has not and how many differ.
inline std::string Mismatch(const TestMachine& t, int x1, int y1, int x2, int y2,
                            const std::function<uint8_t(int x, int y)>& expected) {
  int count = 0;
  std::string first;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (t.Pixel(x, y) == expected(x, y)) continue;
      if (count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d) is %d, not %d", x, y, t.Pixel(x, y),
                      expected(x, y));
        first = text;
      }
    }
  }
  return count == 0 ? "" : first + " and " + std::to_string(count - 1) + " more";
}

// The speaker changes that TuneStep makes for each of steps in turn, starting
// from a speaker that sounds startHz (0: silent).
inline std::vector<std::vector<uint16_t>> TuneTones(uint16_t startHz,
                                                    const std::vector<int16_t>& steps) {
  TestMachine scratch;
  Sound(startHz);
  std::vector<std::vector<uint16_t>> tones;
  for (int16_t step : steps) {
    const size_t before = scratch.backend.SpeakerLog().size();
    TuneStep(step);
    tones.emplace_back();
    for (size_t i = before; i < scratch.backend.SpeakerLog().size(); ++i) {
      tones.back().push_back(scratch.backend.SpeakerLog()[i].Hz);
    }
  }
  return tones;
}

inline std::vector<int16_t> Steps(int16_t from, int16_t to) {
  std::vector<int16_t> steps;
  for (int16_t n = from; n <= to; ++n) steps.push_back(n);
  return steps;
}

struct FrameRecord {
  int Number;  // counted over all loops, from 1
  std::string Loop;
  int16_t LoopFrame;
  double Ms;  // virtual time at its end
  int16_t SwimmerX;
  uint8_t LastKey;
  int Highlight;
  uint16_t SpeakerHz;
  std::vector<uint16_t> Tones;  // speaker changes during the frame
  uint32_t FreeHeap;
};

class TitleRun {
 public:
  static constexpr int kReturned = -1, kStopped = -2;

  explicit TitleRun(HeadlessBackend::Options options = {}) : machine_(std::move(options)) {
    GameState = GameStateRecord{};
    SpriteTable = SpriteTableRecord{};
    WritePlainSprites(dir_);
    dir_.Write(kSpriteFiles[Spr01].Name, MarkedSprite(Spr01, kSwimmerColor));
    dir_.Write(kSpriteFiles[Spr03].Name, MarkedSprite(Spr03, kCornerColor));
    dir_.Write(kSpriteFiles[Spr05].Name, MarkedSprite(Spr05, kReefColor));
    StartUp();
    hook_.emplace([this](const char* loop, int16_t frame) { Record(loop, frame); });
  }

  // Keys that arrive while frame n waits for its end.
  void TypeAfterFrame(int n, std::vector<Keystroke> keys) { typed_[n] = std::move(keys); }
  // Ends the run at the end of frame n; a run that never ends on its own
  // stops after 3000 frames.
  void StopAfterFrame(int n) { stopAfter_ = n; }
  // Called at the end of every frame, after it is recorded.
  std::function<void(const FrameRecord&)> OnFrame;

  // kReturned, kStopped or the exit code of a program end inside the title.
  int Run() {
    try {
      TitleScreen();
      return kReturned;
    } catch (const Stop&) {
      return kStopped;
    } catch (const ProgramEnd& end) {
      return end.Code;
    }
  }

  std::vector<FrameRecord> Loop(const std::string& name) const {
    std::vector<FrameRecord> out;
    for (const FrameRecord& f : frames) {
      if (f.Loop == name) out.push_back(f);
    }
    return out;
  }

  TestMachine& T() { return machine_; }
  std::vector<FrameRecord> frames;

 private:
  struct Stop {};

  void Record(const char* loop, int16_t frame) {
    const auto& log = machine_.backend.SpeakerLog();
    FrameRecord f{static_cast<int>(frames.size()) + 1,
                  loop,
                  frame,
                  machine_.backend.NowMicros() / 1000.0,
                  GameState.PlayerY,
                  GameState.LastKey,
                  Highlighted(machine_),
                  machine_.machine.SpeakerHz,
                  {},
                  machine_.machine.Memory.FreeTotal()};
    for (size_t i = speakerSeen_; i < log.size(); ++i) f.Tones.push_back(log[i].Hz);
    speakerSeen_ = log.size();
    frames.push_back(f);
    if (OnFrame) OnFrame(f);
    if (auto keys = typed_.find(f.Number); keys != typed_.end()) {
      for (Keystroke key : keys->second) machine_.machine.Keyboard.Push(key);
    }
    if (f.Number == stopAfter_) throw Stop{};
  }

  TempDir dir_;
  TestMachine machine_;
  std::optional<FrameHook> hook_;
  std::map<int, std::vector<Keystroke>> typed_;
  int stopAfter_ = 3000;
  size_t speakerSeen_ = 0;
};

}  // namespace wellenfloh::test
