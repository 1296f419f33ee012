// Screenshots land whole, under a new name, or not at all; a folder that
// cannot take them gives a reason and nothing else.

#include "machines/desktop/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "machines/desktop/safe_file.h"
#include "reliability/child_run.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

namespace fs = std::filesystem;

// A fixed moment, so that the tests can spell out file names in full. tm_year counts from 1900 and
// tm_mon from 0, so month 11 is December and the name carries 2026-12-24_17-05-09.
std::tm Christmas() {
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 11;
  when.tm_mday = 24;
  when.tm_hour = 17;
  when.tm_min = 5;
  when.tm_sec = 9;
  return when;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory iterator gives entries in no set order; sorting makes the lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

struct Shot {
  Shot() {
    // The scaler needs its size and the page its pixel before the picture is taken: rgb is
    // computed once here, and Save only hands it on.
    scaler.Resize(400, 300);
    page[100][320] = White;
    rgb = ScaledPictureRgb(page, scaler);
  }
  std::optional<std::string> Save(const std::string& folder, std::string& error) const {
    return SaveScreenshot(folder, Christmas(), scaler.Width(), scaler.Height(), rgb, error);
  }
  PictureScaler scaler;
  Screen::Page page{};
  std::vector<uint8_t> rgb;
};

TEST(Screenshot, ShotsOfOneSecondGetNumbersAndReplaceNothing) {
  test::TempDir dir;
  const Shot shot;
  ASSERT_EQ(shot.rgb.size(), 400u * 300 * 3);
  std::string error;
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(shot.Save(dir.Path(), error)) << error;
  // The first shot keeps the plain name and the next ones get -2 and -3. The plain name sorts last
  // because '-' comes before '.' in ASCII.
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"wellenfloh-2026-12-24_17-05-09-2.png",
                                                           "wellenfloh-2026-12-24_17-05-09-3.png",
                                                           "wellenfloh-2026-12-24_17-05-09.png"}));
  std::ifstream png(dir.Path() / "wellenfloh-2026-12-24_17-05-09.png", std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // A PNG file begins with the byte 0x89 and then the letters PNG, hence the offset of one.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST(Screenshot, AFolderThatCannotTakeTheShotGivesAReason) {
  test::TempDir dir;
  std::ofstream(dir.Path() / "a-file") << "x";
  const Shot shot;
  for (const std::string& folder :
       {std::string(), (dir.Path() / "missing").string(), (dir.Path() / "a-file").string()}) {
    std::string error;
    const bool saved = shot.Save(folder, error).has_value();
    // errno is read straight after the save, before the checks below can make library calls that
    // change it.
    const int failure = errno;
    EXPECT_FALSE(saved) << folder;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ScreenshotNote(std::nullopt, failure), "Bild nicht gespeichert: Ordner fehlt")
        << folder;
  }
  // The listing includes dot files, so a temporary file left by a failed save would show up too.
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"a-file"});
}

// The window's note names the file, or says in a few words why there is
// none.
TEST(Screenshot, TheNoteSaysHowItWent) {
  EXPECT_EQ(ScreenshotNote("/home/anna/Bilder/wellenfloh-2026-12-24_17-05-09.png", 0),
            "Bild gespeichert in Bilder: wellenfloh-2026-12-24_17-05-09.png");
  const std::pair<int, const char*> failures[] = {
      {ENOSPC, "Bild nicht gespeichert: Datenträger voll"},
      {EACCES, "Bild nicht gespeichert: kein Schreibrecht"},
      {EEXIST, "Bild nicht gespeichert: zu viele in einer Sekunde"},
      {EIO, "Bild nicht gespeichert: Schreibfehler"},
  };
  for (const auto& [failure, note] : failures)
    EXPECT_EQ(ScreenshotNote(std::nullopt, failure), note);
}

// Root writes into any folder, so a child gives up root's rights for the
// test when it can.
TEST(Screenshot, AReadOnlyFolderGivesAReason) {
  test::TempDir dir;
  fs::create_directory(dir.Path() / "pictures");
  // The child may run as another user and must get through the outer folder, so that the refusal
  // comes from pictures itself.
  fs::permissions(dir.Path(), fs::perms::all);
  fs::permissions(dir.Path() / "pictures", fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::others_read | fs::perms::others_exec);
  const std::string folder = dir.Path() / "pictures";
  const test::ChildRun run = test::RunInChild([&] {
    constexpr uid_t kNobody = 65534;
    // The group goes first: once the user is no longer root, setgid would be refused. Without root
    // the folder's mode binds the process already, and nothing is given up.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(test::kChildCannotRun);
    }
    std::string error;
    // The child's memory is its own, so the outcome travels back as the returned string, which the
    // parent finds in run.Report.
    return Shot().Save(folder, error) ? std::string("saved") : error;
  });
  if (run.ExitStatus == test::kChildCannotRun) GTEST_SKIP() << "cannot give up root's rights here";
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "Permission denied");
  EXPECT_TRUE(FilesIn(folder).empty());
}

// A disk that fills up while the file is written: nothing is left of it.
TEST(Screenshot, AWriteThatFailsLeavesNothingBehind) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileSafely((dir.Path() / "shot.png").string(), Existing::Keep,
                               [](std::FILE* file) {
                                 std::fputs("half a picture", file);
                                 // Set after fputs, which could change errno itself; the expected
                                 // error text is the system's wording for ENOSPC.
                                 errno = ENOSPC;
                                 return false;
                               },
                               error));
  EXPECT_EQ(error, "No space left on device");
  // Neither shot.png nor a half-written file under another name may remain.
  EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

}  // namespace
}  // namespace wellenfloh
