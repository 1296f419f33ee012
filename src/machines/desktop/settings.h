#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "machines/shared/texts.h"

namespace wellenfloh {

// What the player may set about the window machine. The machine starts from
// these and keeps them up to date as the player changes them with its keys.
struct WindowSettings {
  bool Fullscreen = false;
  int WindowWidth = 0, WindowHeight = 0;  // 0 x 0: as large as the desktop allows
  int VolumePercent = 50;
  bool Muted = false;
  bool PauseOnFocusLoss = true;
  LanguageChoice TextLanguage = LanguageChoice::Auto;  // what the machine's own texts speak
  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// The window sizes the machine takes, in the desktop's pixels.
constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 240;
constexpr int kLargestWindowSide = 16384;

// "WxH", for example "1280x960", within the sizes above.
bool ParseWindowSize(std::string_view text, int& width, int& height);
// "yes" or "no" (also "true", "on"; "false", "off").
bool ParseYesNo(std::string_view text, bool& value);

// The settings file: "key = value" lines, "#" comments, LF or CRLF line
// ends, perhaps a byte-order mark before the first. Each line is taken on
// its own: keys are as written here, in small letters; of a key's lines
// taken, the last counts. A line that is not a setting of ours (no "=", a
// key we do not know, a value out of range or empty) is not taken, and its
// number and why are added to complaints; every other line counts. false,
// with why in error, only for what is no settings file at all (far too
// long, or no text).
bool ParseSettings(std::string_view text, WindowSettings& settings,
                   std::vector<std::string>& complaints, std::string& error);
std::string FormatSettings(const WindowSettings& settings);

// The settings file's text with the values the player changed in play (end
// differs from start) written in: each on the last line taken for its key,
// where only the value is replaced, or on a line of its own at the end, in
// the file's own line ends; every other line, comment and value stays as
// the player wrote it (a byte-order mark too, and the lines not taken), so
// that a command line option holds for its run only.
std::string UpdatedSettingsText(std::string_view text, const WindowSettings& start,
                                const WindowSettings& end);

// The settings file: wellenfloh/settings in the config home.
std::string SettingsPath();

// The remembered settings, the defaults where there are none: a line that is
// not taken gives one line on stderr naming it, and the others count; a file
// that cannot be read or is no settings file gives one line and the
// defaults.
WindowSettings LoadSettings(const std::string& path);
// Writes what the player changed in play into the settings file, in one
// piece; a new file holds every setting. Nothing is written if nothing
// changed. A link at path is followed, and the file it leads to is
// replaced, the link kept. A file that cannot be read, or is no text of a
// settings file's size, is left as it is. false, with one line on stderr, if
// the changes were not saved.
bool SaveSettingChanges(const std::string& path, const WindowSettings& start,
                        const WindowSettings& end);

}  // namespace wellenfloh
