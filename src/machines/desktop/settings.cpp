#include "machines/desktop/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"
#include "machines/desktop/user_dirs.h"
#include "machines/shared/stderr_line.h"

namespace wellenfloh {
namespace {

// A settings file is a few lines; anything much longer is not ours.
constexpr size_t kLongestFile = 4096;
constexpr char kHeading[] = "# WELLENFLOH: the window machine's settings\n";
constexpr char kTooLong[] = "far too long for a settings file";
constexpr char kNotText[] = "not a text file";

// The whole text must be one number within low and high: "80%" fails because parsing stops before
// the end, and a number too big for int fails through ec. On failure value is left alone.
bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
  value = v;
  return true;
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

// In the order of LanguageChoice.
constexpr const char* kLanguageChoices[] = {"auto", "de", "en"};

bool ParseLanguageChoice(std::string_view text, LanguageChoice& choice) {
  for (size_t i = 0; i < std::size(kLanguageChoices); ++i) {
    if (text == kLanguageChoices[i]) return choice = static_cast<LanguageChoice>(i), true;
  }
  return false;
}

// One line of the file: its key, what its value must be (for messages), and
// how it is read and written.
struct SettingRule {
  const char* Key;
  const char* Value;
  bool (*Parse)(std::string_view text, WindowSettings& s);
  std::string (*Format)(const WindowSettings& s);
};

const SettingRule kRules[] = {
    {"fullscreen", "yes or no",
     [](std::string_view t, WindowSettings& s) { return ParseYesNo(t, s.Fullscreen); },
     [](const WindowSettings& s) { return YesNo(s.Fullscreen); }},
    {"window", "WxH from 320x240 to 16384x16384, or auto",
     [](std::string_view t, WindowSettings& s) {
       // The comma sets both sides to 0 and then returns true.
       if (t == "auto") return s.WindowWidth = s.WindowHeight = 0, true;
       return ParseWindowSize(t, s.WindowWidth, s.WindowHeight);
     },
     [](const WindowSettings& s) {
       if (s.WindowWidth <= 0 || s.WindowHeight <= 0) return std::string("auto");
       return std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight);
     }},
    {"volume", "a percentage from 0 to 100",
     [](std::string_view t, WindowSettings& s) { return ParseNumber(t, 0, 100, s.VolumePercent); },
     [](const WindowSettings& s) { return std::to_string(s.VolumePercent); }},
    {"muted", "yes or no",
     [](std::string_view t, WindowSettings& s) { return ParseYesNo(t, s.Muted); },
     [](const WindowSettings& s) { return YesNo(s.Muted); }},
    {"pause-on-focus-loss", "yes or no",
     [](std::string_view t, WindowSettings& s) { return ParseYesNo(t, s.PauseOnFocusLoss); },
     [](const WindowSettings& s) { return YesNo(s.PauseOnFocusLoss); }},
    {"language", "auto, de or en",
     [](std::string_view t, WindowSettings& s) { return ParseLanguageChoice(t, s.TextLanguage); },
     [](const WindowSettings& s) {
       return std::string(kLanguageChoices[static_cast<int>(s.TextLanguage)]);
     }},
};

// The carriage return is trimmed too, so files with Windows line ends are taken.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const SettingRule* FindRule(std::string_view key) {
  for (const SettingRule& rule : kRules) {
    if (key == rule.Key) return &rule;
  }
  return nullptr;
}

// One line of the file, split at its first "=".
struct SettingLine {
  bool Blank = false;  // empty, or a comment
  bool HasEquals = false;
  std::string_view Key, Value;  // trimmed
};

SettingLine SplitLine(std::string_view line) {
  SettingLine split;
  const std::string_view trimmed = Trim(line);
  split.Blank = trimmed.empty() || trimmed[0] == '#';
  const size_t equals = line.find('=');
  split.HasEquals = equals != std::string_view::npos;
  if (!split.Blank && split.HasEquals) {
    split.Key = Trim(line.substr(0, equals));
    split.Value = Trim(line.substr(equals + 1));
  }
  return split;
}

// Notepad's "UTF-8 with BOM" puts these before the first line; they are no
// part of it, and stay where they are.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Hands each line of text to take, with its number from 1 and where it
// starts, a byte-order mark before the first left out.
template <typename Take>
void EachLine(std::string_view text, Take take) {
  int number = 1;
  for (size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
       start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    take(text.substr(start, end - start), number, start);
    start = end + 1;
  }
}

// Why the line is not a setting of ours; empty if it was taken into settings.
std::string TakeLine(std::string_view line, WindowSettings& settings) {
  const SettingLine split = SplitLine(line);
  if (split.Blank) return "";
  if (!split.HasEquals) return "no \"key = value\"";
  const SettingRule* rule = FindRule(split.Key);
  if (rule == nullptr) return "no setting \"" + std::string(split.Key) + "\"";
  // A key may stand on several lines; each overwrites the one before, so the last one holds.
  if (!rule->Parse(split.Value, settings)) return std::string(rule->Key) + " needs " + rule->Value;
  return "";
}

// Where the value of the last line that is taken for a key stands in a text.
struct ValueSpan {
  bool Found = false;
  size_t At = 0, Length = 0;
};

ValueSpan LastValueOf(std::string_view text, const SettingRule& rule) {
  ValueSpan span;
  EachLine(text, [&](std::string_view line, int, size_t start) {
    const SettingLine split = SplitLine(line);
    WindowSettings scratch;
    if (!split.Blank && split.HasEquals && split.Key == rule.Key &&
        rule.Parse(split.Value, scratch)) {
      span = {true, start + static_cast<size_t>(split.Value.data() - line.data()),
              split.Value.size()};
    }
  });
  return span;
}

// The line end the player's file uses: a file written on Windows keeps its
// CRLF in the lines added to it.
std::string_view LineEndOf(std::string_view text) {
  const size_t end = text.find('\n');
  return end != std::string_view::npos && end > 0 && text[end - 1] == '\r' ? "\r\n" : "\n";
}

// The settings file read whole, never waiting on a named pipe under its
// name: its text, or why there is none that could be a settings file.
enum class SettingsText { Read, Missing, Unreadable };
SettingsText ReadSettingsText(const std::string& path, std::string& text, std::string& error) {
  std::vector<uint8_t> bytes;
  int failure = 0;
  const ReadTrouble trouble = ReadWholeFile(path, kLongestFile, bytes, failure);
  // Only a file that does not exist counts as missing, which lets SaveSettingChanges start a new
  // one. Other failures set error, and that keeps the file from being overwritten.
  if (trouble == ReadTrouble::Open && failure == ENOENT) return SettingsText::Missing;
  error = ReadTroubleWords(trouble, failure, kTooLong);
  if (trouble == ReadTrouble::None && std::memchr(bytes.data(), 0, bytes.size()) != nullptr) {
    error = kNotText;
  }
  text.assign(bytes.begin(), bytes.end());
  return error.empty() ? SettingsText::Read : SettingsText::Unreadable;
}

}  // namespace

bool ParseYesNo(std::string_view text, bool& value) {
  if (text == "yes" || text == "true" || text == "on") return value = true, true;
  if (text == "no" || text == "false" || text == "off") return value = false, true;
  return false;
}

// "1280x960" splits at index 4 into 1280 and 960. Both halves are checked before either result is
// stored, so a bad height does not leave a new width behind.
bool ParseWindowSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos ||
      !ParseNumber(text.substr(0, x), kSmallestWindowWidth, kLargestWindowSide, w) ||
      !ParseNumber(text.substr(x + 1), kSmallestWindowHeight, kLargestWindowSide, h)) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool ParseSettings(std::string_view text, WindowSettings& settings,
                   std::vector<std::string>& complaints, std::string& error) {
  complaints.clear();
  if (text.size() > kLongestFile) {
    error = kTooLong;
    return false;
  }
  if (text.find('\0') != std::string_view::npos) {
    error = kNotText;
    return false;
  }
  EachLine(text, [&](std::string_view line, int number, size_t) {
    if (const std::string why = TakeLine(line, settings); !why.empty()) {
      complaints.push_back("line " + std::to_string(number) + ": " + why);
    }
  });
  return true;
}

std::string FormatSettings(const WindowSettings& settings) {
  std::string text = kHeading;
  for (const SettingRule& rule : kRules) {
    text += std::string(rule.Key) + " = " + rule.Format(settings) + "\n";
  }
  return text;
}

std::string UpdatedSettingsText(std::string_view text, const WindowSettings& start,
                                const WindowSettings& end) {
  std::string updated(text);
  const std::string_view lineEnd = LineEndOf(text);
  for (const SettingRule& rule : kRules) {
    const std::string value = rule.Format(end);
    if (value == rule.Format(start)) continue;
    const ValueSpan last = LastValueOf(updated, rule);
    if (last.Found) {
      updated.replace(last.At, last.Length, value);
    } else {
      if (!updated.empty() && updated.back() != '\n') updated += lineEnd;
      updated += std::string(rule.Key) + " = " + value;
      updated += lineEnd;
    }
  }
  return updated;
}

std::string SettingsPath() {
  const std::string config = ConfigHome();
  return config.empty() ? "" : config + "/wellenfloh/settings";
}

WindowSettings LoadSettings(const std::string& path) {
  WindowSettings settings;
  std::string text, error;
  std::vector<std::string> complaints;
  if (path.empty() || ReadSettingsText(path, text, error) == SettingsText::Missing) return settings;
  if (error.empty() && ParseSettings(text, settings, complaints, error)) {
    for (const std::string& complaint : complaints) {
      SayOnStderr("wellenfloh", path + ", " + complaint + "; the line is not taken and stays");
    }
    return settings;
  }
  SayOnStderr("wellenfloh", "ignoring " + path + " (" + error + "); default settings");
  return WindowSettings{};
}

bool SaveSettingChanges(const std::string& path, const WindowSettings& start,
                        const WindowSettings& end) {
  if (FormatSettings(start) == FormatSettings(end)) return true;
  // A dotfile manager's link stays a link: the file it leads to is written.
  const std::string file = path.empty() ? path : LinkTarget(path);
  std::string text, error = path.empty() ? "no home folder" : "";
  if (!file.empty() && ReadSettingsText(file, text, error) == SettingsText::Missing) {
    // None yet: the defaults are what the player did not change.
    text = FormatSettings(WindowSettings{});
  }
  if (error.empty()) {
    const std::string updated = UpdatedSettingsText(text, start, end);
    if (MakeFolders(file.substr(0, file.rfind('/')), error) &&
        WriteFileSafely(
            file, Existing::Replace,
            [&](std::FILE* out) {
              return std::fwrite(updated.data(), 1, updated.size(), out) == updated.size();
            },
            error)) {
      return true;
    }
  }
  SayOnStderr("wellenfloh", "the changed settings were not saved in " +
                                (path.empty() ? std::string("the config folder") : path) + " (" +
                                error + ")");
  return false;
}

}  // namespace wellenfloh
