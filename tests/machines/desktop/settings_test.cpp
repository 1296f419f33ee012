#include "machines/desktop/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "machines/desktop/posix/xdg_user_dirs.h"
#include "machines/desktop/user_dirs.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

const WindowSettings kChanged{true, 1024, 700, 35, true, false};

bool WithinRange(const WindowSettings& s) {
  const bool automatic = s.WindowWidth == 0 && s.WindowHeight == 0;
  return s.VolumePercent >= 0 && s.VolumePercent <= 100 &&
         (automatic ||
          (s.WindowWidth >= kSmallestWindowWidth && s.WindowWidth <= kLargestWindowSide &&
           s.WindowHeight >= kSmallestWindowHeight && s.WindowHeight <= kLargestWindowSide));
}

TEST(WindowSettings, WhatIsWrittenReadsBackAlike) {
  for (const WindowSettings& settings : {WindowSettings{}, kChanged}) {
    WindowSettings read{false, 0, 0, 0, false, true};
    std::string error;
    ASSERT_TRUE(ParseSettings(FormatSettings(settings), read, error)) << error;
    EXPECT_EQ(read, settings);
  }
}

TEST(WindowSettings, TheFileMayBeWrittenByHand) {
  WindowSettings read;
  std::string error;
  ASSERT_TRUE(
      ParseSettings("# mine\r\n\n  volume=80  \r\n\twindow = 800x600\nmuted = on\n"
                    "fullscreen = true\npause-on-focus-loss= off",
                    read, error))
      << error;
  EXPECT_EQ(read, (WindowSettings{true, 800, 600, 80, true, false}));
}

// A damaged or foreign file is not taken at all: not one of its lines.
TEST(WindowSettings, ADamagedOrForeignFileIsRefusedWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"volume = 80\nvolume = 101\n", "line 2: volume needs"},
      {"volume = -1", "line 1: volume needs"},
      {"volume = 8o", "line 1: volume needs"},
      {"volume = 99999999999999999999", "line 1: volume needs"},
      {"window = 319x240", "line 1: window needs"},
      {"window = 1280x", "line 1: window needs"},
      {"window = x960", "line 1: window needs"},
      {"window = 1280x960x3", "line 1: window needs"},
      {"fullscreen = maybe", "line 1: fullscreen needs"},
      {"muted =", "line 1: muted needs"},
      {"volume = 80\n[General]\nfoo=bar\n", "line 2: no \"key = value\""},
      {"volume = 80\ncolor = red\n", "line 2: no setting \"color\""},
      {"= 80", "line 1: no setting \"\""},
      {"\x89PNG\r\n\x1a\n", "line 1: no \"key = value\""},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    WindowSettings read = kChanged;
    std::string error;
    EXPECT_FALSE(ParseSettings(text, read, error));
    EXPECT_EQ(error.rfind(why, 0), 0u) << error;
    EXPECT_EQ(read, kChanged);
  }
  WindowSettings read = kChanged;
  std::string error;
  EXPECT_FALSE(ParseSettings(std::string("volume = 80\0\n", 13), read, error));
  EXPECT_FALSE(ParseSettings(std::string(5000, '#'), read, error));
  EXPECT_EQ(read, kChanged);
}

// A good file cut at every byte, and a good file with random bytes changed:
// each is taken whole with every value in range, or refused and the
// settings left as they were.
TEST(WindowSettings, CutOrScrambledFilesAreTakenWholeOrNotAtAll) {
  const std::string good = FormatSettings(kChanged);
  std::vector<std::string> files;
  for (size_t n = 0; n <= good.size(); ++n) files.push_back(good.substr(0, n));
  std::mt19937 random(14);
  for (int i = 0; i < 20000; ++i) {
    std::string file = good;
    for (int changes = 1 + static_cast<int>(random() % 4); changes > 0; --changes) {
      file[random() % file.size()] = static_cast<char>(random() % 256);
    }
    files.push_back(file);
  }
  int taken = 0;
  for (const std::string& file : files) {
    WindowSettings read;
    std::string error;
    if (ParseSettings(file, read, error)) {
      ++taken;
      EXPECT_TRUE(WithinRange(read)) << file;
    } else {
      EXPECT_EQ(read, WindowSettings{}) << file;
      EXPECT_FALSE(error.empty());
    }
  }
  EXPECT_GT(taken, 0);
  EXPECT_LT(taken, static_cast<int>(files.size()));
}

// The file is the player's: only the values changed in play are written
// into it, each where it stood, and every other line stays as it was, even
// one the game does not take; a command line option holds for its run only.
TEST(WindowSettings, OnlyThePlayersChangesAreWrittenIntoTheFile) {
  WindowSettings start;
  start.Muted = true;       // --mute
  start.Fullscreen = true;  // --fullscreen
  WindowSettings end = start;
  end.Fullscreen = false;  // Alt+Enter during the run
  end.VolumePercent = 60;
  end.WindowWidth = 1024;
  end.WindowHeight = 700;
  end.PauseOnFocusLoss = false;
  const std::pair<const char*, const char*> cases[] = {
      {"# mine\r\n\n  volume=80  \r\nfoo = bar\nwindow = banana\nmuted = on\n\tfullscreen = true",
       "# mine\r\n\n  volume=60  \r\nfoo = bar\nwindow = 1024x700\nmuted = on\n\tfullscreen = no\n"
       "pause-on-focus-loss = no\n"},
      {"volume = 10\n# volume = 20\nvolume = 30\nvolume\n",
       "volume = 10\n# volume = 20\nvolume = 60\nvolume\nfullscreen = no\nwindow = 1024x700\n"
       "pause-on-focus-loss = no\n"},
      {"fullscreen =\r\nwindow =  \nvolume=\npause-on-focus-loss = yes\n",
       "fullscreen =no\r\nwindow =  1024x700\nvolume=60\npause-on-focus-loss = no\n"},
      {"", "fullscreen = no\nwindow = 1024x700\nvolume = 60\npause-on-focus-loss = no\n"},
  };
  for (const auto& [text, updated] : cases) {
    EXPECT_EQ(UpdatedSettingsText(text, start, end), updated) << text;
    EXPECT_EQ(UpdatedSettingsText(text, start, start), text);
  }
}

struct SettingsFolder {
  SettingsFolder() { ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1); }
  ~SettingsFolder() { ::unsetenv("XDG_CONFIG_HOME"); }
  std::string Stderr(const std::function<void()>& work) {
    testing::internal::CaptureStderr();
    work();
    return testing::internal::GetCapturedStderr();
  }
  test::TempDir dir;
};

// Each thing under the settings file's name that cannot be read as one, in
// turn, for check to look at: far too long, no text, a folder, a named pipe,
// a device, a file without read permission (not for root, who reads all).
void ForEachUnreadable(const std::string& path, const std::function<void()>& check) {
  const std::vector<std::function<void()>> makers = {
      [&] { std::ofstream(path) << std::string(100000, 'x'); },
      [&] { std::ofstream(path) << std::string("volume = 80\0\n", 13); },
      [&] { std::filesystem::create_directory(path); },
      [&] { ::mkfifo(path.c_str(), 0600); },
      [&] { std::filesystem::create_symlink("/dev/zero", path); },
      [&] {
        std::ofstream(path) << "volume = 80\n";
        ::chmod(path.c_str(), 0);
      },
  };
  for (size_t i = 0; i < makers.size(); ++i) {
    SCOPED_TRACE(i);
    std::filesystem::remove_all(path);
    makers[i]();
    if (i + 1 == makers.size() && ::access(path.c_str(), R_OK) == 0) continue;
    check();
  }
  std::filesystem::remove_all(path);
}

std::string Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(WindowSettings, SavedSettingsLoadOnTheNextRun) {
  SettingsFolder folder;
  const std::string path = SettingsPath();
  EXPECT_EQ(path, folder.dir.Path().string() + "/wellenfloh/settings");
  EXPECT_EQ(folder.Stderr([&] { EXPECT_EQ(LoadSettings(path), WindowSettings{}); }), "");
  // Nothing changed, nothing written.
  EXPECT_TRUE(SaveSettingChanges(path, kChanged, kChanged));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(SaveSettingChanges(path, WindowSettings{}, kChanged));
  EXPECT_EQ(Text(path), FormatSettings(kChanged));
  EXPECT_EQ(LoadSettings(path), kChanged);
  // The old file is replaced in one step: no temporary file is left.
  EXPECT_TRUE(SaveSettingChanges(path, kChanged, WindowSettings{}));
  EXPECT_EQ(LoadSettings(path), WindowSettings{});
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(folder.dir.Path() / "wellenfloh")) {
    ++files;
  }
  EXPECT_EQ(files, 1);
}

// A file the game does not take still keeps the player's lines; what cannot
// be read as a settings file is not touched, and one line says the change
// was not saved.
TEST(WindowSettings, AFileThatIsNotTakenKeepsItsLinesAndOneThatCannotBeReadIsLeftAlone) {
  SettingsFolder folder;
  const std::string path = SettingsPath();
  std::filesystem::create_directories(folder.dir.Path() / "wellenfloh");
  WindowSettings louder;
  louder.VolumePercent = 90;
  std::ofstream(path) << "volume = 80\nfoo = bar\nwindow = banana\n";
  EXPECT_EQ(folder.Stderr([&] { EXPECT_TRUE(SaveSettingChanges(path, WindowSettings{}, louder)); }),
            "");
  EXPECT_EQ(Text(path), "volume = 90\nfoo = bar\nwindow = banana\n");

  ForEachUnreadable(path, [&] {
    struct stat before {};
    ASSERT_EQ(::lstat(path.c_str(), &before), 0);
    const std::string err =
        folder.Stderr([&] { EXPECT_FALSE(SaveSettingChanges(path, WindowSettings{}, louder)); });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("not saved in " + path), std::string::npos) << err;
    struct stat after {};
    ASSERT_EQ(::lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
  });
}

// What lies under the file's name, when it is not our file: one line on
// stderr, the defaults, and the program goes on.
TEST(WindowSettings, AFileThatIsNotOursGivesOneLineAndTheDefaults) {
  SettingsFolder folder;
  const std::string path = SettingsPath();
  const std::filesystem::path dir = folder.dir.Path() / "wellenfloh";
  std::filesystem::create_directories(dir);
  const auto expectOneLine = [&] {
    const std::string err = folder.Stderr([&] { EXPECT_EQ(LoadSettings(path), WindowSettings{}); });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(path), std::string::npos) << err;
  };
  std::ofstream(path) << "volume = 80\nwindow = huge\n";
  expectOneLine();
  ForEachUnreadable(path, expectOneLine);
}

TEST(WindowSettings, ASettingsFolderThatCannotBeMadeGivesOneLine) {
  SettingsFolder folder;
  std::ofstream(folder.dir.Path() / "wellenfloh") << "a file where the folder should be";
  const std::string err = folder.Stderr(
      [] { EXPECT_FALSE(SaveSettingChanges(SettingsPath(), WindowSettings{}, kChanged)); });
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST(UserDirs, ThePicturesFolderComesFromUserDirsDirs) {
  const std::pair<const char*, const char*> lines[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/p/Bilder"},
      {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Pictures\\\"\"", "/home/p/My \"Pictures\""},
      {"XDG_PICTURES_DIR=\"$HOMEBOY/x\"", ""},
      {"XDG_PICTURES_DIR=\"relative/x\"", ""},
      {"XDG_PICTURES_DIR=$HOME/Bilder", ""},
      {"# XDG_PICTURES_DIR=\"$HOME/Bilder\"", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Musik\"", ""},
  };
  for (const auto& [line, dir] : lines) {
    EXPECT_EQ(UserDirFromLine(line, "XDG_PICTURES_DIR", "/home/p"), dir) << line;
  }
}

}  // namespace
}  // namespace wellenfloh
