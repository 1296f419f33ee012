/*
 * Gives tests a headless PC to run game code on and sprite files for that code to load. Plain
 * sprites are built in memory from a slot's shape and colour, written to a temporary folder that
 * is also the process's current one, and then loaded by StartUp. RunHeadless instead runs the
 * whole program on a machine of its own and hands back its exit code and console text.
 */
#include "support/test_machine.h"

#include <unistd.h>

#include <fstream>
#include <random>

#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "pc/image_block.h"
#include "startup/startup.h"

namespace wellenfloh::test {
namespace {

// Width and rows of each slot's picture, matching the catalogue sizes.
struct SlotShape {
  int Width, Rows;
};
constexpr SlotShape kShapes[kSpriteCount] = {
    {104, 48}, {56, 47}, {128, 52}, {96, 28}, {64, 110}, {40, 19}, {64, 32},   {88, 42},
    {96, 41},  {56, 19}, {56, 27},  {80, 22}, {56, 38},  {96, 50}, {232, 160}, {192, 129},
};

}  // namespace

TestMachine::TestMachine(HeadlessBackend::Options options, uint32_t heapBytes, bool openGraphics)
    : backend(std::move(options)), machine(backend, heapBytes), scope_(machine) {
  // The callback keeps this, so the object must stay at one address while the machine can print.
  machine.Console = [this](std::string_view text) { console += text; };
  if (openGraphics) {
    int16_t driver = EGA, mode = EGALo;
    InitGraph(driver, mode, "C:\\TURBO");
  }
}

// Both corners are included; an empty range counts as a match.
bool TestMachine::AllPixels(int x1, int y1, int x2, int y2, uint8_t color, int page) const {
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (Pixel(x, y, page) != color) return false;
    }
  }
  return true;
}

std::vector<std::pair<double, uint16_t>> TestMachine::Speaker() const {
  std::vector<std::pair<double, uint16_t>> out;
  // Microseconds become milliseconds: 1500 gives 1.5.
  for (const auto& c : backend.SpeakerLog()) out.emplace_back(c.Micros / 1000.0, c.Hz);
  return out;
}

TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::random_device seed;
  // Process number and random number together keep tests running side by side out of each other's
  // folders.
  path_ = std::filesystem::temp_directory_path() /
          ("wellenfloh-test-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // Leaves the folder before deleting it, and the error code keeps a failed removal from throwing
  // out of the destructor.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

GameFolder::GameFolder(const std::filesystem::path& gameDir) {
  for (const SpriteFile& sprite : kSpriteFiles) {
    std::filesystem::copy_file(gameDir / sprite.Name, dir_.Path() / sprite.Name);
  }
}

void TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> PlainSprite(int slot, uint8_t color) {
  const SlotShape shape = kShapes[slot];
  std::vector<uint8_t> bytes(kSpriteFiles[slot].Bytes, 0);
  // The header holds width and rows less one, low byte first: 104 by 48 is stored as 103, 0, 47,
  // 0.
  bytes[0] = static_cast<uint8_t>(shape.Width - 1);
  bytes[1] = static_cast<uint8_t>((shape.Width - 1) >> 8);
  bytes[2] = static_cast<uint8_t>(shape.Rows - 1);
  bytes[3] = static_cast<uint8_t>((shape.Rows - 1) >> 8);
  const size_t rowBytes = ImagePlaneRowBytes(shape.Width);
  for (int r = 0; r < shape.Rows; ++r) {
    for (int p = 0; p < 4; ++p) {
      // Each picture row is four plane rows, and plane row p carries bit p of the colour: colour 5
      // fills 0 and 2 and leaves 1 and 3 zero.
      if ((color & (1 << p)) == 0) continue;
      for (int x = 0; x < shape.Width; ++x) {
        // With plane rows of 13 bytes, r = 1, p = 2 and x = 10 give byte 6 * 13 + 1 after the
        // header, and mask 0x20.
        const size_t at = kImageHeaderBytes + (4 * r + p) * rowBytes + x / 8;
        // The catalogue size decides the length; bits that would fall beyond it are dropped.
        if (at < bytes.size()) bytes[at] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return bytes;
}

void WritePlainSprites(const TempDir& dir, uint8_t color) {
  for (int slot = 0; slot < kSpriteCount; ++slot)
    dir.Write(kSpriteFiles[slot].Name, PlainSprite(slot, color));
}

uint8_t PlainSpriteColor(int slot) {
  // Slots 6 and 14 share colour 7, and slots 7 and 15 share 8, so a pixel alone cannot tell those
  // pairs apart.
  constexpr uint8_t kColors[kSpriteCount] = {15, 2, 3, 4, 5, 6, 7, 8, 12, 1, 11, 13, 14, 10, 7, 8};
  return kColors[slot];
}

void LoadPlainSprites(const TempDir& dir) {
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    dir.Write(kSpriteFiles[slot].Name, PlainSprite(slot, PlainSpriteColor(slot)));
  }
  StartUp();
}

RunResult RunHeadless(HeadlessBackend::Options options, uint32_t heapBytes) {
  HeadlessBackend backend(std::move(options));
  Machine machine(backend, heapBytes);
  std::string console;
  machine.Console = [&](std::string_view text) { console += text; };
  const int code = RunProgram(machine);
  return {code, console};
}

}  // namespace wellenfloh::test
