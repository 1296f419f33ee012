// The desktop's files and folders in their Windows form, run under Wine.

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"
#include "machines/desktop/user_dirs.h"
#include "pc/wide_text.h"

namespace wellenfloh {
namespace {

// A folder of the test's own, with umlauts in its name and in a folder below.
class WindowsFiles : public ::testing::Test {
 protected:
  // The process id in the name keeps test programs running side by side out of each other's
  // folder. GetTempPathW ends its path with a backslash, so the name is appended without a
  // separator.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    folder_ = Narrowed(temp) + "wellenflöh-" + std::to_string(GetCurrentProcessId());
    // From here on the path has forward slashes only, matching the ones the tests append to it.
    for (char& c : folder_) c = c == '\\' ? '/' : c;
    std::string error;
    ASSERT_TRUE(MakeFolders(folder_ + "/Größe/Bilder", error)) << error;
  }
  // Widened, because on Windows a narrow string given to std::filesystem::path is read in the
  // process's code page, which could garble the umlauts.
  void TearDown() override { std::filesystem::remove_all(Widened(folder_)); }

  static bool Write(const std::string& path, const std::string& text, Existing existing,
                    std::string& error) {
    // The callback reports a short fwrite as false, so a partly written text does not count as
    // written.
    return WriteFileSafely(
        path, existing,
        [&](std::FILE* file) {
          return std::fwrite(text.data(), 1, text.size(), file) == text.size();
        },
        error);
  }

  // Takes files of up to 1000 bytes; any trouble in reading fails the calling test but does not
  // stop it.
  static std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    int failure = 0;
    EXPECT_EQ(ReadWholeFile(path, 1000, bytes, failure), ReadTrouble::None) << path;
    return {bytes.begin(), bytes.end()};
  }

  std::string folder_;
};

TEST_F(WindowsFiles, ASafeWriteReplacesOrKeepsAndLeavesNothingElseBehind) {
  const std::string path = folder_ + "/Größe/settings";
  std::string error;
  ASSERT_TRUE(Write(path, "eins\n", Existing::Replace, error)) << error;
  ASSERT_TRUE(Write(path, "zwei\n", Existing::Replace, error)) << error;
  EXPECT_EQ(Read(path), "zwei\n");  // the bytes written, no carriage return put in
  EXPECT_FALSE(Write(path, "drei\n", Existing::Keep, error));
  // errno is looked at directly after the failed write, before Read or the directory walk can
  // change it.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(path), "zwei\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(Widened(folder_ + "/Größe"))) {
    ++entries;
  }
  // A temporary file left by any of the three writes, the refused one included, would make this 3
  // or more.
  EXPECT_EQ(entries, 2);  // Bilder and settings
  EXPECT_FALSE(Write(folder_ + "/fehlt/settings", "x", Existing::Replace, error));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WindowsFiles, AWholeFileReadTellsFoldersMissingFilesAndLargeOnes) {
  std::string error;
  // One byte more than the limit of 1000 passed to ReadWholeFile below.
  ASSERT_TRUE(Write(folder_ + "/groß", std::string(1001, 'x'), Existing::Replace, error)) << error;
  struct Case {
    std::string Path;
    ReadTrouble Trouble;
  };
  for (const Case& c : {Case{folder_ + "/Größe", ReadTrouble::Directory},
                        Case{folder_ + "/fehlt", ReadTrouble::Open},
                        Case{folder_ + "/groß", ReadTrouble::TooLarge}}) {
    std::vector<uint8_t> bytes;
    int failure = 0;
    EXPECT_EQ(ReadWholeFile(c.Path, 1000, bytes, failure), c.Trouble) << c.Path;
    // Even the file that is too large must hand back no bytes, not its first 1000.
    EXPECT_TRUE(bytes.empty()) << c.Path;
  }
}

TEST_F(WindowsFiles, FoldersAreMadeWithTheOnesAboveAndAFileIsNoFolder) {
  std::string error;
  // Neither a nor a/b exists yet, so one call has to make three levels.
  EXPECT_TRUE(MakeFolders(folder_ + "/a/b/ü", error)) << error;
  EXPECT_TRUE(IsFolder(folder_ + "/a/b/ü"));
  EXPECT_TRUE(MakeFolders(folder_ + "/a/b/ü", error)) << error;  // there already
  ASSERT_TRUE(Write(folder_ + "/datei", "x", Existing::Replace, error)) << error;
  // The name is taken by a file, which must not pass for a folder that is there already.
  EXPECT_FALSE(MakeFolders(folder_ + "/datei", error));
  EXPECT_FALSE(IsFolder(folder_ + "/datei"));
}

TEST(WindowsFolders, TheUsersFoldersAndTheProgramsOwnAreNamedWithForwardSlashes) {
  for (const std::string& folder : {ConfigHome(), PicturesDir(Missing::Leave), ProgramFolder()}) {
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
  }
  // With the slash at the end, a file name can be appended as it is.
  EXPECT_EQ(ProgramFolder().back(), '/');
  EXPECT_TRUE(IsFolder(ProgramFolder()));
}

}  // namespace
}  // namespace wellenfloh
