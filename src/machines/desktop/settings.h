#pragma once

#include <string>
#include <string_view>

namespace wellenfloh {

// What the player may set about the window machine. The machine starts from
// these and keeps them up to date as the player changes them with its keys.
struct WindowSettings {
  bool Fullscreen = false;
  int WindowWidth = 0, WindowHeight = 0;  // 0 x 0: as large as the desktop allows
  int VolumePercent = 50;
  bool Muted = false;
  bool PauseOnFocusLoss = true;
  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The window sizes the machine takes, in the desktop's pixels.
constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 240;
constexpr int kLargestWindowSide = 16384;

// "WxH", for example "1280x960", within the sizes above.
bool ParseWindowSize(std::string_view text, int& width, int& height);
// "yes" or "no" (also "true", "on"; "false", "off").
bool ParseYesNo(std::string_view text, bool& value);

// The settings file: "key = value" lines, "#" comments. A file with any line
// that is not one of ours, or a value out of range, is not taken at all:
// false, with the line and what is wrong with it in error.
bool ParseSettings(std::string_view text, WindowSettings& settings, std::string& error);
std::string FormatSettings(const WindowSettings& settings);

// The settings file's text with the values the player changed in play (end
// differs from start) written in: each on the last line of its key, where
// only the value is replaced, or on a line of its own at the end; every
// other line, comment and value stays as the player wrote it, so that a
// command line option holds for its run only.
std::string UpdatedSettingsText(std::string_view text, const WindowSettings& start,
                                const WindowSettings& end);

// The settings file: wellenfloh/settings in the config home.
std::string SettingsPath();

// The remembered settings, the defaults if there are none; a file that
// cannot be read or taken gives one line on stderr and the defaults.
WindowSettings LoadSettings(const std::string& path);
// Writes what the player changed in play into the settings file, in one
// piece; a new file holds every setting. Nothing is written if nothing
// changed. A file that cannot be read, or is no text of a settings file's
// size, is left as it is. false, with one line on stderr, if the changes
// were not saved.
bool SaveSettingChanges(const std::string& path, const WindowSettings& start,
                        const WindowSettings& end);

}  // namespace wellenfloh
