// Sprite files as a player's folder may hold them: missing, empty, cut off,
// too long, with absurd headers, or not files at all.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/sprite_table.h"
#include "pc/dos_file.h"
#include "pc/graphics.h"
#include "pc/services.h"
#include "reliability/child_run.h"
#include "reliability/headless_runs.h"
#include "reliability/sprite_drawing.h"
#include "startup/startup.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::TempDir;

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

std::string Missing(const std::string& name) {
  return "\nFehler: Datei " + name + " fehlt !!!\nSpiel kann nicht ausgeführt werden ...\n\n";
}

uint32_t BytesBefore(int slot) {
  uint32_t sum = 0;
  for (int s = 0; s < slot; ++s) sum += kSpriteFiles[s].Bytes;
  return sum;
}

std::vector<uint8_t> WithHeader(std::vector<uint8_t> bytes, uint16_t widthMinusOne,
                                uint16_t heightMinusOne) {
  bytes[0] = static_cast<uint8_t>(widthMinusOne);
  bytes[1] = static_cast<uint8_t>(widthMinusOne >> 8);
  bytes[2] = static_cast<uint8_t>(heightMinusOne);
  bytes[3] = static_cast<uint8_t>(heightMinusOne >> 8);
  return bytes;
}

struct Content {
  std::string Name;
  std::vector<uint8_t> Bytes;
};

// Everything that can be wrong with the content of one slot's file.
std::vector<Content> BadContents(int slot) {
  const uint16_t size = kSpriteFiles[slot].Bytes;
  const std::vector<uint8_t> plain = test::PlainSprite(slot, 13);
  auto cut = [&](size_t n) { return std::vector<uint8_t>(plain.begin(), plain.begin() + n); };
  auto longer = [&](size_t extra) {
    std::vector<uint8_t> bytes = plain;
    bytes.resize(size + extra, 0xA5);
    return bytes;
  };
  std::vector<Content> contents = {
      {"empty", {}},
      {"one byte", {0x41}},
      {"one byte short", cut(size - 1u)},
      {"one byte long", longer(1)},
      {"a record long", longer(kRecordBytes)},
      {"far longer than any block", longer(70000)},
      // The header holds width - 1 and height - 1.
      {"header 0, 0: 1 x 1", WithHeader(plain, 0, 0)},
      {"header FFFF, FFFF: 65536 x 65536", WithHeader(plain, 0xFFFF, 0xFFFF)},
      {"header FFFF, 0: 65536 x 1", WithHeader(plain, 0xFFFF, 0)},
      {"header 0, FFFF: 1 x 65536", WithHeader(plain, 0, 0xFFFF)},
      {"header of the screen's width", WithHeader(plain, 639, 0xFFFF)},
      {"header one pixel wider than the screen", WithHeader(plain, 640, 10)},
  };
  for (size_t n = kRecordBytes; n < size; n += kRecordBytes) {
    contents.push_back({"cut after " + std::to_string(n / kRecordBytes) + " records", cut(n)});
  }
  return contents;
}

TEST(BadSpriteFiles, EachMissingFileIsNamedAndTheFilesBeforeItStayLoaded) {
  for (int missing = 0; missing < kSpriteCount; ++missing) {
    SCOPED_TRACE(kSpriteFiles[missing].Name);
    TempDir dir;
    test::WritePlainSprites(dir);
    std::filesystem::remove(kSpriteFiles[missing].Name);
    const auto run = test::RunWatched({});
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Console, kBanner + Missing(kSpriteFiles[missing].Name));
    EXPECT_EQ(run.FreeHeap, Machine::kDefaultHeapBytes - BytesBefore(missing));
    for (int slot = 0; slot < kSpriteCount; ++slot) {
      EXPECT_EQ(SpriteTable.Slots[slot].Size, slot < missing ? kSpriteFiles[slot].Bytes : 0)
          << slot;
    }
  }
}

// Each bad content in each slot: the block of the catalogue size holds the
// file's first bytes and zeros after them, and drawing it anywhere reads
// nothing outside it. The block is the last one in the heap's arena, so
// that under the address sanitizer a read past it is caught.
TEST(BadSpriteFiles, BadContentLoadsIntoItsBlockAndDrawsWithinIt) {
  TempDir dir;
  uint8_t place = 0;
  for (int slot = 0; slot < kSpriteCount; ++slot) {
    const SpriteFile& file = kSpriteFiles[slot];
    for (const Content& content : BadContents(slot)) {
      SCOPED_TRACE(std::string(file.Name) + ", " + content.Name);
      dir.Write(file.Name, content.Bytes);
      test::TestMachine t({}, kGraphicsDriverBytes + kGraphicsWorkBufferBytes + file.Bytes);
      LoadSprite(file.Name, file.Bytes, static_cast<SpriteId>(slot));
      EXPECT_EQ(t.machine.Memory.FreeTotal(), 0u);
      const ImageBlock block = SpriteTable[static_cast<SpriteId>(slot)];
      ASSERT_EQ(block.Size, file.Bytes);
      const size_t taken = std::min<size_t>(content.Bytes.size(), file.Bytes);
      EXPECT_TRUE(std::equal(block.Bytes, block.Bytes + taken, content.Bytes.begin()));
      EXPECT_TRUE(std::all_of(block.Bytes + taken, block.Bytes + block.Size,
                              [](uint8_t b) { return b == 0; }));
      EXPECT_EQ(test::DrawEverywhere(block, place++), "");
    }
  }
}

TEST(BadSpriteFiles, AGameRunsToItsEndWithEverySpriteFileBad) {
  for (const std::string variant :
       {"empty", "one byte", "cut after 1 records", "header FFFF, FFFF: 65536 x 65536",
        "header 0, 0: 1 x 1", "far longer than any block"}) {
    SCOPED_TRACE(variant);
    TempDir dir;
    for (int slot = 0; slot < kSpriteCount; ++slot) {
      for (const Content& content : BadContents(slot)) {
        if (content.Name == variant) dir.Write(kSpriteFiles[slot].Name, content.Bytes);
      }
    }
    const auto run = test::RunWatched(test::KeyScript(test::kShortGameScript));
    EXPECT_EQ(run.Code, 0);
    EXPECT_EQ(run.Console, kBanner);
    EXPECT_EQ(run.Failure, "");
    EXPECT_TRUE(run.FoughtDragon);
    EXPECT_EQ(run.HighestPart, 2);
  }
}

// The whole program in a child process: its exit code, a line end, and its
// console text.
test::ChildRun RunProgramInChild(
    const std::function<bool()>& prepare = [] { return true; },
    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  return test::RunInChild(
      [&] {
        if (!prepare()) ::_exit(test::kChildCannotRun);
        const auto run = test::RunWatched({});
        return std::to_string(run.Code) + "\n" + run.Console;
      },
      limit);
}

int CodeOf(const test::ChildRun& run) {
  return std::stoi(run.Report.substr(0, run.Report.find('\n')));
}
std::string ConsoleOf(const test::ChildRun& run) {
  return run.Report.substr(run.Report.find('\n') + 1);
}

// Things in the folder under a sprite's name that cannot be opened as a
// file to read: the program names the file as missing and ends with 0.
TEST(BadSpriteFiles, WhatIsNoReadableFileCountsAsMissing) {
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"a directory", [] { std::filesystem::create_directory("07.SPR"); }},
      {"a directory in small letters", [] { std::filesystem::create_directory("07.spr"); }},
      {"a link to nowhere", [] { std::filesystem::create_symlink("nowhere/07.SPR", "07.SPR"); }},
      {"a link to a device", [] { std::filesystem::create_symlink("/dev/zero", "07.SPR"); }},
      {"a named pipe", [] { ASSERT_EQ(::mkfifo("07.SPR", 0644), 0); }},
  };
  for (const auto& [name, make] : cases) {
    SCOPED_TRACE(name);
    TempDir dir;
    test::WritePlainSprites(dir);
    std::filesystem::remove("07.SPR");
    make();
    const test::ChildRun run = RunProgramInChild([] { return true; }, std::chrono::seconds(5));
    ASSERT_TRUE(run.Ended) << "the program did not end";
    EXPECT_EQ(CodeOf(run), 0);
    EXPECT_EQ(ConsoleOf(run), kBanner + Missing("07.SPR"));
  }
}

// On DOS a file that may not be read cannot be opened either. Root reads
// every file, so a child gives up root's rights for the run when it can.
TEST(BadSpriteFiles, AFileWithoutReadPermissionCountsAsMissing) {
  TempDir dir;
  test::WritePlainSprites(dir);
  std::filesystem::permissions("12.SPR", std::filesystem::perms::none);
  constexpr uid_t kNobody = 65534;
  const test::ChildRun run = RunProgramInChild(
      [] { return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0); });
  if (run.ExitStatus == test::kChildCannotRun) GTEST_SKIP() << "cannot give up root's rights here";
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(CodeOf(run), 0);
  EXPECT_EQ(ConsoleOf(run), kBanner + Missing("12.SPR"));
}

// A file that opens but cannot be read: /proc/self/mem is a regular file
// whose first bytes lie on an unmapped page, so reading them fails. That is
// the run-time's disk read error, code 100, after the banner.
TEST(BadSpriteFiles, AFileThatOpensButCannotBeReadIsTheRunTimesReadError) {
  TempDir dir;
  test::WritePlainSprites(dir);
  std::filesystem::remove("DRACHE.SPR");
  std::filesystem::create_symlink("/proc/self/mem", "DRACHE.SPR");
  const auto run = test::RunWatched({});
  EXPECT_EQ(run.Code, 100);
  EXPECT_EQ(run.Console.rfind(kBanner + "Runtime error 100 at ", 0), 0u) << run.Console;
  EXPECT_EQ(SpriteTable.Slots[SprDrache].Size, kSpriteFiles[SprDrache].Bytes);
  EXPECT_EQ(SpriteTable.Slots[SprHai].Size, 0);
}

TEST(BadSpriteFiles, TheNameAsWrittenComesBeforeOtherSpellings) {
  TempDir dir;
  test::TestMachine t({}, Machine::kDefaultHeapBytes, false);
  dir.Write("drache.spr", std::vector<uint8_t>(10, 0x11));
  dir.Write("DRACHE.SPR", std::vector<uint8_t>(10, 0x22));
  LoadSprite("DRACHE.SPR", kSpriteFiles[SprDrache].Bytes, SprDrache);
  EXPECT_EQ(SpriteTable[SprDrache].Bytes[9], 0x22);
}

// What cannot be opened under the name as written is not looked at again
// when the other spellings are tried.
TEST(BadSpriteFiles, ADirectoryDoesNotHideAFileOfAnotherSpelling) {
  TempDir dir;
  test::TestMachine t({}, Machine::kDefaultHeapBytes, false);
  dir.Write("drache.spr", std::vector<uint8_t>(10, 0x11));
  std::filesystem::create_directory("DRACHE.SPR");
  ASSERT_NO_THROW(LoadSprite("DRACHE.SPR", kSpriteFiles[SprDrache].Bytes, SprDrache)) << t.console;
  EXPECT_EQ(SpriteTable[SprDrache].Bytes[9], 0x11);
}

// An installed game opens its files in its data folder, wherever it was
// started; only plain names inside that folder are opened.
TEST(BadSpriteFiles, TheFileDirectoryIsSearchedInsteadOfTheCurrentOne) {
  TempDir dir;
  struct Restore {
    ~Restore() { SetFileDirectory(""); }
  } restore;
  dir.Write("DRACHE.SPR", std::vector<uint8_t>(10, 0x22));
  std::filesystem::create_directory("data");
  dir.Write("data/drache.spr", std::vector<uint8_t>(10, 0x11));
  const auto loaded = [](const std::string& name) {
    test::TestMachine t({}, Machine::kDefaultHeapBytes, false);
    try {
      LoadSprite(name, kSpriteFiles[SprDrache].Bytes, SprDrache);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.Code, 0);
      EXPECT_EQ(t.console, Missing(name));
      return -1;
    }
    return int{SpriteTable[SprDrache].Bytes[9]};
  };

  SetFileDirectory((dir.Path() / "data").string());
  EXPECT_EQ(loaded("DRACHE.SPR"), 0x11);
  for (const char* outside : {"../DRACHE.SPR", "..", ".", "data/drache.spr", ""}) {
    EXPECT_EQ(loaded(outside), -1) << outside;
  }
  SetFileDirectory((dir.Path() / "gone").string());
  EXPECT_EQ(loaded("DRACHE.SPR"), -1);
  SetFileDirectory("");
  EXPECT_EQ(loaded("DRACHE.SPR"), 0x22);
}

}  // namespace
}  // namespace wellenfloh
