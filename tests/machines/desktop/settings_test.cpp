#include "machines/desktop/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string_view>
#include <vector>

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

// The lines ParseSettings did not take, for tests that expect none.
bool Parse(std::string_view text, WindowSettings& read, std::vector<std::string>& complaints) {
  std::string error;
  const bool file = ParseSettings(text, read, complaints, error);
  EXPECT_TRUE(file) << error;
  return file;
}

TEST(WindowSettings, WhatIsWrittenReadsBackAlike) {
  for (const WindowSettings& settings : {WindowSettings{}, kChanged}) {
    WindowSettings read{false, 0, 0, 0, false, true};
    std::vector<std::string> complaints;
    Parse(FormatSettings(settings), read, complaints);
    EXPECT_EQ(read, settings);
    EXPECT_TRUE(complaints.empty());
  }
}

TEST(WindowSettings, TheFileMayBeWrittenByHand) {
  WindowSettings read;
  std::vector<std::string> complaints;
  Parse(
      "# mine\r\n\n  volume=80  \r\n\twindow = 800x600\nmuted = on\n"
      "fullscreen = true\npause-on-focus-loss= off",
      read, complaints);
  EXPECT_EQ(read, (WindowSettings{true, 800, 600, 80, true, false}));
  EXPECT_TRUE(complaints.empty());
}

// Each line is taken on its own: one that is not ours is named, by its
// number and why, and every other line counts. The player turns the sound
// down once (Ctrl+Minus, from the volume taken): only that value is written,
// on its own line, and the rest of the file stays as it was.
TEST(WindowSettings, EachLineIsTakenOnItsOwnAndOneChangeRewritesOnlyItsLine) {
  struct Case {
    const char* Name;
    std::string File;
    WindowSettings Taken;
    std::vector<std::string> Complaints;
    std::string After;
  };
  const WindowSettings defaults;
  const auto with = [&](auto change) {
    WindowSettings s = defaults;
    change(s);
    return s;
  };
  const Case cases[] = {
      {"an unknown key, from a newer version",
       "volume = 30\nfoo = bar\nwindow = 800x600\n",
       with([](WindowSettings& s) {
         s.VolumePercent = 30, s.WindowWidth = 800, s.WindowHeight = 600;
       }),
       {"line 2: no setting \"foo\""},
       "volume = 20\nfoo = bar\nwindow = 800x600\n"},
      {"a bad value",
       "volume = 30\nmuted = perhaps\npause-on-focus-loss = no\n",
       with([](WindowSettings& s) { s.VolumePercent = 30, s.PauseOnFocusLoss = false; }),
       {"line 2: muted needs yes or no"},
       "volume = 20\nmuted = perhaps\npause-on-focus-loss = no\n"},
      {"Notepad's byte-order mark and CRLF",
       "\xEF\xBB\xBFvolume = 70\r\nmuted = no\r\n",
       with([](WindowSettings& s) { s.VolumePercent = 70; }),
       {},
       "\xEF\xBB\xBFvolume = 60\r\nmuted = no\r\n"},
      {"CRLF, the changed value added at the end",
       "# mine\r\nfullscreen = yes\r\n",
       with([](WindowSettings& s) { s.Fullscreen = true; }),
       {},
       "# mine\r\nfullscreen = yes\r\nvolume = 40\r\n"},
      {"duplicate keys: the last taken counts and is replaced",
       "volume = 30\nvolume = 80\nvolume = loud\n",
       with([](WindowSettings& s) { s.VolumePercent = 80; }),
       {"line 3: volume needs a percentage from 0 to 100"},
       "volume = 30\nvolume = 70\nvolume = loud\n"},
      {"a key in capitals",
       "Volume = 30\n",
       defaults,
       {"line 1: no setting \"Volume\""},
       "Volume = 30\nvolume = 40\n"},
      {"an empty value",
       "volume =\nmuted = yes\n",
       with([](WindowSettings& s) { s.Muted = true; }),
       {"line 1: volume needs a percentage from 0 to 100"},
       "volume =\nmuted = yes\nvolume = 40\n"},
      {"the language: auto, de or en",
       "language = en\nlanguage = fr\n",
       with([](WindowSettings& s) { s.TextLanguage = LanguageChoice::English; }),
       {"line 2: language needs auto, de or en"},
       "language = en\nlanguage = fr\nvolume = 40\n"},
      {"no line end after the last line",
       "[General]\nwindow = 800x600",
       with([](WindowSettings& s) { s.WindowWidth = 800, s.WindowHeight = 600; }),
       {"line 1: no \"key = value\""},
       "[General]\nwindow = 800x600\nvolume = 40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WindowSettings read;
    std::vector<std::string> complaints;
    Parse(c.File, read, complaints);
    EXPECT_EQ(read, c.Taken);
    EXPECT_EQ(complaints, c.Complaints);
    WindowSettings softer = read;
    softer.VolumePercent -= 10;
    const std::string after = UpdatedSettingsText(c.File, read, softer);
    EXPECT_EQ(after, c.After);
    WindowSettings again;
    Parse(after, again, complaints);
    EXPECT_EQ(again, softer);
  }
}

// Each kind of line that is not ours is named, and changes nothing.
TEST(WindowSettings, ALineThatIsNotOursIsNamedAndChangesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"volume = 101", "line 1: volume needs"},
      {"volume = -1", "line 1: volume needs"},
      {"volume = 8o", "line 1: volume needs"},
      {"volume = 99999999999999999999", "line 1: volume needs"},
      {"window = 319x240", "line 1: window needs"},
      {"window = 1280x", "line 1: window needs"},
      {"window = x960", "line 1: window needs"},
      {"window = 1280x960x3", "line 1: window needs"},
      {"fullscreen = maybe", "line 1: fullscreen needs"},
      {"muted =", "line 1: muted needs"},
      {"# mine\n[General]\n", "line 2: no \"key = value\""},
      {"color = red\n", "line 1: no setting \"color\""},
      {"= 80", "line 1: no setting \"\""},
      {"\x89PNG\r\n\x1a\n", "line 1: no \"key = value\""},
  };
  for (const auto& [text, why] : cases) {
    SCOPED_TRACE(text);
    WindowSettings read = kChanged;
    std::vector<std::string> complaints;
    Parse(text, read, complaints);
    ASSERT_FALSE(complaints.empty());
    EXPECT_EQ(complaints[0].rfind(why, 0), 0u) << complaints[0];
    EXPECT_EQ(read, kChanged);
  }
  // No settings file at all.
  WindowSettings read = kChanged;
  std::vector<std::string> complaints;
  std::string error;
  EXPECT_FALSE(ParseSettings(std::string("volume = 80\0\n", 13), read, complaints, error));
  EXPECT_FALSE(ParseSettings(std::string(5000, '#'), read, complaints, error));
  EXPECT_EQ(read, kChanged);
}

// A good file cut at every byte, and a good file with random bytes changed:
// whatever of it is taken is in range, and the player's changes written into
// it read back as those changes.
TEST(WindowSettings, CutOrScrambledFilesGiveValuesInRangeAndKeepTheChanges) {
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
  int whole = 0;
  for (const std::string& file : files) {
    WindowSettings read;
    std::vector<std::string> complaints;
    std::string error;
    if (!ParseSettings(file, read, complaints, error)) continue;  // a NUL byte
    whole += complaints.empty();
    EXPECT_TRUE(WithinRange(read)) << file;
    WindowSettings after;
    ParseSettings(UpdatedSettingsText(file, read, WindowSettings{}), after, complaints, error);
    EXPECT_EQ(after, WindowSettings{}) << file;
  }
  EXPECT_GT(whole, 0);
  EXPECT_LT(whole, static_cast<int>(files.size()));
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
       "# mine\r\n\n  volume=60  \r\nfoo = bar\nwindow = banana\nmuted = on\n\tfullscreen = no\r\n"
       "window = 1024x700\r\npause-on-focus-loss = no\r\n"},
      {"volume = 10\n# volume = 20\nvolume = 30\nvolume\n",
       "volume = 10\n# volume = 20\nvolume = 60\nvolume\nfullscreen = no\nwindow = 1024x700\n"
       "pause-on-focus-loss = no\n"},
      {"fullscreen =\nwindow =  \nvolume=\npause-on-focus-loss = yes\n",
       "fullscreen =\nwindow =  \nvolume=\npause-on-focus-loss = no\nfullscreen = no\n"
       "window = 1024x700\nvolume = 60\n"},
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

// A line that is not taken gives one line on stderr naming it, and the rest
// of the file counts; what lies under the file's name, when it is no
// settings file, one line and the defaults. The program goes on.
TEST(WindowSettings, ALineNotTakenOrAFileThatIsNotOursGivesOneLine) {
  SettingsFolder folder;
  const std::string path = SettingsPath();
  const std::filesystem::path dir = folder.dir.Path() / "wellenfloh";
  std::filesystem::create_directories(dir);
  const auto expectOneLine = [&](const WindowSettings& taken, const std::string& naming) {
    const std::string err = folder.Stderr([&] { EXPECT_EQ(LoadSettings(path), taken); });
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(naming), std::string::npos) << err;
  };
  std::ofstream(path) << "volume = 80\nwindow = huge\x1b[2J\n";
  WindowSettings louder;
  louder.VolumePercent = 80;
  // The line's control bytes do not reach the terminal as they are.
  expectOneLine(louder, path + ", line 2: window needs");
  EXPECT_EQ(folder.Stderr([&] { LoadSettings(path); }).find('\x1b'), std::string::npos);
  ForEachUnreadable(path, [&] { expectOneLine(WindowSettings{}, "ignoring " + path); });
}

// A settings file kept elsewhere by a dotfile manager, under a link: the
// link stays, and the file it leads to is replaced in one piece.
TEST(WindowSettings, ALinkedSettingsFileIsWrittenThroughTheLink) {
  SettingsFolder folder;
  const std::string path = SettingsPath();
  const std::filesystem::path dotfiles = folder.dir.Path() / "dotfiles";
  std::filesystem::create_directories(dotfiles / "wellenfloh");
  std::filesystem::create_directories(folder.dir.Path() / "wellenfloh");
  std::ofstream(dotfiles / "wellenfloh" / "settings") << "# kept in git\nvolume = 30\n";
  std::filesystem::create_symlink("../dotfiles/wellenfloh", dotfiles / "current");
  std::filesystem::create_symlink("../dotfiles/current/settings", path);
  WindowSettings softer = LoadSettings(path);
  ASSERT_EQ(softer.VolumePercent, 30);
  const WindowSettings start = softer;
  softer.VolumePercent = 20;
  EXPECT_TRUE(SaveSettingChanges(path, start, softer));
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(Text(dotfiles / "wellenfloh" / "settings"), "# kept in git\nvolume = 20\n");
  int files = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(dotfiles / "wellenfloh")) {
    ++files;
  }
  EXPECT_EQ(files, 1);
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
