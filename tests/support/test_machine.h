#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "machines/headless/headless_backend.h"
#include "pc/machine.h"

namespace wellenfloh::test {

// A headless machine made current for the test, with graphics open.
class TestMachine {
 public:
  explicit TestMachine(HeadlessBackend::Options options = {},
                       uint32_t heapBytes = Machine::kDefaultHeapBytes, bool openGraphics = true);

  uint8_t Pixel(int x, int y, int page = 0) const { return machine.Display.Pages[page][y][x]; }
  // The rectangle x1..x2, y1..y2 holds nothing but color.
  bool AllPixels(int x1, int y1, int x2, int y2, uint8_t color, int page = 0) const;
  // Every speaker change so far, as (ms, hz).
  std::vector<std::pair<double, uint16_t>> Speaker() const;

  HeadlessBackend backend;
  Machine machine;
  std::string console;

 private:
  MachineScope scope_;
};

// A temporary folder that is the current directory while it lives.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A temporary folder, the current directory while it lives, with a copy of
// the sprite files of the game's folder gameDir.
class GameFolder {
 public:
  explicit GameFolder(const std::filesystem::path& gameDir);

 private:
  TempDir dir_;
};

// A valid image block of the catalogue size for each sprite file: a header
// of the slot's dimensions and a picture of a single colour.
std::vector<uint8_t> PlainSprite(int slot, uint8_t color = 9);
void WritePlainSprites(const TempDir& dir, uint8_t color = 9);
// Loads plain sprites into the SpriteTable through start-up, each of Spr01
// to Spr14 in a colour of its own (PlainSpriteColor), none of them black or
// the water's light blue.
uint8_t PlainSpriteColor(int slot);
void LoadPlainSprites(const TempDir& dir);

// Runs the whole program in-process in the current directory.
struct RunResult {
  int Code;
  std::string Console;
};
RunResult RunHeadless(HeadlessBackend::Options options = {},
                      uint32_t heapBytes = Machine::kDefaultHeapBytes);

}  // namespace wellenfloh::test
