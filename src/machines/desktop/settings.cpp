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

bool ParseNumber(std::string_view text, int low, int high, int& value) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return false;
  value = v;
  return true;
}

bool ParseYesNo(std::string_view text, bool& value) {
  if (text == "yes" || text == "true" || text == "on") return value = true, true;
  if (text == "no" || text == "false" || text == "off") return value = false, true;
  return false;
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

// Why the line is not a setting of ours; empty if it was taken.
std::string TakeLine(std::string_view line, WindowSettings& settings) {
  line = Trim(line);
  if (line.empty() || line[0] == '#') return "";
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return "no \"key = value\"";
  const std::string_view key = Trim(line.substr(0, equals));
  const std::string_view value = Trim(line.substr(equals + 1));
  const SettingRule* rule = FindRule(key);
  if (rule == nullptr) return "no setting \"" + std::string(key) + "\"";
  if (!rule->Parse(value, settings)) return std::string(rule->Key) + " needs " + rule->Value;
  return "";
}

}  // namespace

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
    error = "not a text file";
    return false;
  }
  WindowSettings read = settings;
  int number = 1;
  for (size_t start = 0; start < text.size(); ++number) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (std::string why = TakeLine(text.substr(start, end - start), read); !why.empty()) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
    start = end + 1;
  }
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

WindowSettings RememberedSettings(const WindowSettings& before, const WindowSettings& start,
                               const WindowSettings& end) {
  WindowSettings kept = before;
  for (const SettingRule& rule : kRules) {
    const std::string now = rule.Format(end);
    if (now != rule.Format(start)) rule.Parse(now, kept);
  }
  return kept;
}

std::string SettingsPath() {
  const std::string config = ConfigHome();
  return config.empty() ? "" : config + "/wellenfloh/settings";
}

WindowSettings LoadSettings(const std::string& path) {
  WindowSettings settings;
  if (path.empty()) return settings;
  // A named pipe under the name cannot hold the game up.
  std::vector<uint8_t> bytes;
  int failure = 0;
  std::string error;
  switch (ReadWholeFile(path, kLongestFile, bytes, failure)) {
    case ReadTrouble::None:
      break;
    case ReadTrouble::Open:
      if (failure != ENOENT) {
        std::fprintf(stderr, "wellenfloh: cannot read %s (%s); default settings\n", path.c_str(),
                     std::strerror(failure));
      }
      return settings;
    case ReadTrouble::Directory:
    case ReadTrouble::NotRegular:
      error = "not a file";
      break;
    case ReadTrouble::TooLarge:
      error = kTooLong;
      break;
    case ReadTrouble::Read:
      error = std::strerror(failure);
      break;
  }
  const std::string text(bytes.begin(), bytes.end());
  if (error.empty() && ParseSettings(text, settings, error)) return settings;
  std::fprintf(stderr, "wellenfloh: ignoring %s (%s); default settings\n", path.c_str(),
               error.c_str());
  return WindowSettings{};
}

bool SaveSettings(const std::string& path, const WindowSettings& settings) {
  std::string error;
  const std::string text = FormatSettings(settings);
  const bool saved =
      !path.empty() && MakeFolders(path.substr(0, path.rfind('/')), error) &&
      WriteFileSafely(path, Existing::Replace, [&](std::FILE* file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
      }, error);
  if (!saved) {
    std::fprintf(stderr, "wellenfloh: cannot save the settings in %s (%s)\n",
                 path.empty() ? "the config folder" : path.c_str(),
                 path.empty() ? "no home folder" : error.c_str());
  }
  return saved;
}

}  // namespace wellenfloh
