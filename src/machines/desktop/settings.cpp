#include "machines/desktop/settings.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "machines/desktop/safe_file.h"
#include "machines/desktop/user_dirs.h"

namespace wellenfloh {
namespace {

// A settings file is a few lines; anything much longer is not ours.
constexpr size_t kLongestFile = 4096;
constexpr char kHeading[] = "# WELLENFLOH: the window machine's settings\n";
constexpr char kTooLong[] = "far too long for a settings file";
constexpr char kNotText[] = "not a text file";

bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
  value = v;
  return true;
}

std::string YesNo(bool value) { return value ? "yes" : "no"; }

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
};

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
    // An empty value stands where the text after "=" ends.
    if (split.Value.empty())
      split.Value = line.substr(line.size() - (line.ends_with('\r') ? 1 : 0), 0);
  }
  return split;
}

// Hands each line of text to take, with its number from 1 and where it
// starts; stops at the first line take says no to.
template <typename Take>
bool EachLine(std::string_view text, Take take) {
  int number = 1;
  for (size_t start = 0; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!take(text.substr(start, end - start), number, start)) return false;
    start = end + 1;
  }
  return true;
}

// Why the line is not a setting of ours; empty if it was taken.
std::string TakeLine(std::string_view line, WindowSettings& settings) {
  const SettingLine split = SplitLine(line);
  if (split.Blank) return "";
  if (!split.HasEquals) return "no \"key = value\"";
  const SettingRule* rule = FindRule(split.Key);
  if (rule == nullptr) return "no setting \"" + std::string(split.Key) + "\"";
  if (!rule->Parse(split.Value, settings)) return std::string(rule->Key) + " needs " + rule->Value;
  return "";
}

// Where the value of a key's last line stands in a text.
struct ValueSpan {
  bool Found = false;
  size_t At = 0, Length = 0;
};

ValueSpan LastValueOf(std::string_view text, std::string_view key) {
  ValueSpan span;
  EachLine(text, [&](std::string_view line, int, size_t start) {
    const SettingLine split = SplitLine(line);
    if (!split.Blank && split.HasEquals && split.Key == key) {
      span = {true, start + static_cast<size_t>(split.Value.data() - line.data()),
              split.Value.size()};
    }
    return true;
  });
  return span;
}

// The settings file read whole, never waiting on a named pipe under its
// name: its text, or why there is none that could be a settings file.
enum class SettingsText { Read, Missing, Unreadable };
SettingsText ReadSettingsText(const std::string& path, std::string& text, std::string& error) {
  std::vector<uint8_t> bytes;
  int failure = 0;
  const ReadTrouble trouble = ReadWholeFile(path, kLongestFile, bytes, failure);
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

bool ParseSettings(std::string_view text, WindowSettings& settings, std::string& error) {
  if (text.size() > kLongestFile) {
    error = kTooLong;
    return false;
  }
  if (text.find('\0') != std::string_view::npos) {
    error = kNotText;
    return false;
  }
  WindowSettings read = settings;
  const bool taken = EachLine(text, [&](std::string_view line, int number, size_t) {
    const std::string why = TakeLine(line, read);
    if (!why.empty()) error = "line " + std::to_string(number) + ": " + why;
    return why.empty();
  });
  if (!taken) return false;
  settings = read;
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
  for (const SettingRule& rule : kRules) {
    const std::string value = rule.Format(end);
    if (value == rule.Format(start)) continue;
    const ValueSpan last = LastValueOf(updated, rule.Key);
    if (last.Found) {
      updated.replace(last.At, last.Length, value);
    } else {
      if (!updated.empty() && updated.back() != '\n') updated += '\n';
      updated += std::string(rule.Key) + " = " + value + "\n";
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
  if (path.empty() || ReadSettingsText(path, text, error) == SettingsText::Missing) return settings;
  if (error.empty() && ParseSettings(text, settings, error)) return settings;
  std::fprintf(stderr, "wellenfloh: ignoring %s (%s); default settings\n", path.c_str(),
               error.c_str());
  return WindowSettings{};
}

bool SaveSettingChanges(const std::string& path, const WindowSettings& start,
                        const WindowSettings& end) {
  if (FormatSettings(start) == FormatSettings(end)) return true;
  std::string text, error = path.empty() ? "no home folder" : "";
  if (!path.empty() && ReadSettingsText(path, text, error) == SettingsText::Missing) {
    // None yet: the defaults are what the player did not change.
    text = FormatSettings(WindowSettings{});
  }
  if (error.empty()) {
    const std::string updated = UpdatedSettingsText(text, start, end);
    if (MakeFolders(path.substr(0, path.rfind('/')), error) &&
        WriteFileSafely(
            path, Existing::Replace,
            [&](std::FILE* file) {
              return std::fwrite(updated.data(), 1, updated.size(), file) == updated.size();
            },
            error)) {
      return true;
    }
  }
  std::fprintf(stderr, "wellenfloh: the changed settings were not saved in %s (%s)\n",
               path.empty() ? "the config folder" : path.c_str(), error.c_str());
  return false;
}

}  // namespace wellenfloh
