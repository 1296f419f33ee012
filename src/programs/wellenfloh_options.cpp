#include "programs/wellenfloh_options.h"

#include <charconv>
#include <tuple>

namespace wellenfloh {

const char kWellenflohHelp[] = R"(wellenfloh: the game WELLENFLOH in a window. The game itself takes no
options; these are the window machine's, for this run:

  --fullscreen     start in fullscreen
  --window WxH     start in a window of W x H pixels (for example 1280x960)
  --mute           start with the sound off
  --record FILE    record the game into FILE
  --replay FILE    replay the recording in FILE instead of playing (any key
                   ends the replay)
  --speed N        replay N times as fast, 1 to 100 (with --replay)
  --version        the version, and nothing else
  --help           this text

The machine's keys, which the game never sees:

  Alt+Enter        fullscreen on and off
  Pause, Ctrl+P    pause; the next key goes on
  Ctrl+M           sound off and on
  Ctrl+Plus/Minus  louder, softer
  Ctrl+S           a screenshot into the pictures folder
  on the closing text screen: Enter plays again, any other key ends
  (a recording or a replay closes the window when it ends)

Settings changed while playing are remembered in
$XDG_CONFIG_HOME/wellenfloh/settings (else ~/.config/wellenfloh/settings).
)";

namespace {

// One option: its name, what its value is (for messages; nullptr if it
// takes none), and how it is taken; false if the value is no such thing.
struct OptionRule {
  const char* Name;
  const char* Value;
  bool (*Take)(WellenflohOptions& options, const std::string& value);
};

bool TakeWindow(WellenflohOptions& options, const std::string& value) {
  int width = 0, height = 0;
  if (!ParseWindowSize(value, width, height)) return false;
  options.Window = {width, height};
  return true;
}

bool TakeSpeed(WellenflohOptions& options, const std::string& value) {
  int speed = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, speed);
  if (ec != std::errc() || ptr != end || speed < 1 || speed > kFastestReplay) return false;
  options.Speed = speed;
  return true;
}

const OptionRule kRules[] = {
    {"--fullscreen", nullptr, [](WellenflohOptions& o, const std::string&) { return *(o.Fullscreen = true); }},
    {"--window", "WxH from 320x240 to 16384x16384", TakeWindow},
    {"--mute", nullptr, [](WellenflohOptions& o, const std::string&) { return o.Mute = true; }},
    {"--record", "a file name",
     [](WellenflohOptions& o, const std::string& v) { return !(o.Record = v).empty(); }},
    {"--replay", "a file name",
     [](WellenflohOptions& o, const std::string& v) { return !(o.Replay = v).empty(); }},
    {"--speed", "a whole number from 1 to 100", TakeSpeed},
    {"--version", nullptr, [](WellenflohOptions& o, const std::string&) { return o.Version = true; }},
    {"--help", nullptr, [](WellenflohOptions& o, const std::string&) { return o.Help = true; }},
};

const OptionRule* FindRule(const std::string& name) {
  for (const OptionRule& rule : kRules) {
    if (name == rule.Name) return &rule;
  }
  return nullptr;
}

}  // namespace

bool ParseWellenflohOptions(const std::vector<std::string>& args, WellenflohOptions& options,
                            std::string& error) {
  bool speedGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const OptionRule* rule = FindRule(args[i]);
    if (rule == nullptr) {
      error = "unknown option \"" + args[i] + "\" (see --help)";
      return false;
    }
    std::string value;
    if (rule->Value != nullptr) {
      if (i + 1 >= args.size()) {
        error = args[i] + " needs " + rule->Value;
        return false;
      }
      value = args[++i];
    }
    if (!rule->Take(options, value)) {
      error = std::string(rule->Name) + " needs " + (rule->Value != nullptr ? rule->Value : "no value") +
              ", not \"" + value + "\"";
      return false;
    }
    speedGiven = speedGiven || rule->Take == TakeSpeed;
  }
  if (!options.Record.empty() && !options.Replay.empty()) {
    error = "--record and --replay do not go together";
    return false;
  }
  if (speedGiven && options.Replay.empty()) {
    error = "--speed is for --replay";
    return false;
  }
  return true;
}

WindowSettings WithOptions(WindowSettings settings, const WellenflohOptions& options) {
  if (options.Window) {
    std::tie(settings.WindowWidth, settings.WindowHeight) = *options.Window;
    settings.Fullscreen = false;
  }
  if (options.Fullscreen) settings.Fullscreen = *options.Fullscreen;
  if (options.Mute) settings.Muted = true;
  return settings;
}

}  // namespace wellenfloh
