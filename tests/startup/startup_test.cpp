/*
 * Checks how start-up ends when memory, a sprite file or the display is lacking, and what
 * LoadSprite puts on the heap. Whole runs go through RunHeadless and are judged by exit code and
 * console text; the LoadSprite tests call it directly on a TestMachine. Sprite files are looked up
 * in the current directory, so each test first makes a TempDir.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/sprite_table.h"
#include "pc/graphics.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::RunHeadless;
using test::TempDir;

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

std::string Missing(const std::string& name) {
  return "\nFehler: Datei " + name + " fehlt !!!\nSpiel kann nicht ausgeführt werden ...\n\n";
}

TEST(StartUp, TooLittleMemoryStopsBeforeAnyFileIsOpened) {
  TempDir dir;  // no sprite files at all: the memory check comes first
  const auto result = RunHeadless({}, 44999);
  EXPECT_EQ(result.Code, 0);
  EXPECT_EQ(result.Console,
            kBanner +
                "\nFehler: Zu wenig Arbeitsspeicher !!!\n"
                "Das Spiel benötigt ca. 45K Speicher zusätzlich seiner Programmgröße ...\n\n");
  // Exactly 45000 bytes pass the check and go on to the first file.
  EXPECT_EQ(RunHeadless({}, 45000).Console, kBanner + Missing("01.SPR"));
}

TEST(StartUp, AMissingFileIsNamedAndNothingAfterItIsLoaded) {
  // The first slot, one in the middle and the last. Loading goes in slot order, so with Spr05 gone
  // the four before it are filled and the rest stay null.
  for (int missing : {int{Spr01}, int{Spr05}, int{SprHai}}) {
    TempDir dir;
    test::WritePlainSprites(dir);
    std::filesystem::remove(kSpriteFiles[missing].Name);
    const auto result = RunHeadless();
    EXPECT_EQ(result.Code, 0);
    EXPECT_EQ(result.Console, kBanner + Missing(kSpriteFiles[missing].Name));
    for (int slot = 0; slot < kSpriteCount; ++slot) {
      EXPECT_EQ(SpriteTable.Slots[slot].Bytes != nullptr, slot < missing) << slot;
    }
  }
}

TEST(StartUp, TooLittleHeapForTheSpritesIsRuntimeError203) {
  TempDir dir;
  test::WritePlainSprites(dir);
  // 50000 gets past the check at 45000, but the sixteen plain pictures hold 53800 bytes of pixels
  // alone, so an allocation fails on the way.
  const auto result = RunHeadless({}, 50000);
  EXPECT_EQ(result.Code, 203);
  // A search back from position 0 can only match at the start, which leaves the text after "at "
  // open.
  EXPECT_EQ(result.Console.rfind(kBanner + "Runtime error 203 at ", 0), 0u);
}

TEST(StartUp, NoDisplayEndsAtTheFirstDrawingWithTheGraphicsLine) {
  TempDir dir;
  test::WritePlainSprites(dir);
  HeadlessBackend::Options options;
  options.DisplayAvailable = false;
  const auto result = RunHeadless(options);
  EXPECT_EQ(result.Code, 1);
  EXPECT_EQ(result.Console, kBanner + "BGI Error: Graphics not initialized (use InitGraph)\n");
}

TEST(LoadSprite, TakesTheCatalogueSizeWhateverTheFileHolds) {
  TempDir dir;
  test::TestMachine t({}, Machine::kDefaultHeapBytes, false);
  std::vector<uint8_t> longer(3000, 0xAB), shorter(130, 0xCD);
  dir.Write("long.spr", longer);  // found although written in small letters
  dir.Write("SHORT.SPR", shorter);
  const uint32_t before = t.machine.Memory.FreeTotal();
  LoadSprite("LONG.SPR", 1322, Spr02);
  LoadSprite("SHORT.SPR", 538, Spr10);
  EXPECT_EQ(before - t.machine.Memory.FreeTotal(), 1322u + 538u);
  const ImageBlock a = SpriteTable[Spr02], b = SpriteTable[Spr10];
  EXPECT_EQ(a.Size, 1322);
  EXPECT_TRUE(std::all_of(a.Bytes, a.Bytes + a.Size, [](uint8_t v) { return v == 0xAB; }));
  EXPECT_TRUE(std::all_of(b.Bytes, b.Bytes + 130, [](uint8_t v) { return v == 0xCD; }));
  // The file fills 130 of the 538 bytes; the other 408 have to read as zero.
  EXPECT_TRUE(std::all_of(b.Bytes + 130, b.Bytes + b.Size, [](uint8_t v) { return v == 0; }));
}

TEST(LoadSprite, ADirectoryIsNoFile) {
  TempDir dir;
  std::filesystem::create_directory("03.SPR");
  test::TestMachine t({}, Machine::kDefaultHeapBytes, false);
  // Without RunProgram around it the end of the program arrives as an exception, and without
  // StartUp no banner precedes the message.
  EXPECT_THROW(LoadSprite("03.SPR", 3334, Spr03), ProgramEnd);
  EXPECT_EQ(t.console, Missing("03.SPR"));
}

}  // namespace
}  // namespace wellenfloh
