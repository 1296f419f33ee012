// The game's file service in its Windows form, run under Wine.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "pc/dos_file.h"
#include "pc/wide_text.h"

namespace wellenfloh {
namespace {

TEST(WindowsDosFile, NamesArePlainFileNamesInTheFileDirectoryInAnyCase) {
  wchar_t temp[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  const std::filesystem::path folder =
      std::filesystem::path(temp) /
      Widened("wellenflöh-dos-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder / L"SUB");
  std::FILE* file = _wfopen((folder / L"01.SPR").c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  std::fputs("abc", file);
  std::fclose(file);
  SetFileDirectory(Narrowed(folder.wstring()));

  DosFile dos;
  for (const char* name : {"01.SPR", "01.spr"}) {
    ASSERT_TRUE(dos.Reset(name)) << name;
    uint8_t bytes[8] = {};
    EXPECT_EQ(dos.Read(bytes, sizeof bytes), 3) << name;
  }
  // Devices, streams, drives, folders and the ways out are no file of the game's.
  for (const char* name : {"CON", "NUL", "AUX", "01.SPR:stream", "C:01.SPR", "SUB",
                           "SUB\\..\\01.SPR", "..\\01.SPR", "\\\\.\\pipe\\x"}) {
    EXPECT_FALSE(dos.Reset(name)) << name;
  }
  dos.Close();
  SetFileDirectory("");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace wellenfloh
