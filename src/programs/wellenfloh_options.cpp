#include "programs/wellenfloh_options.h"

#include <tuple>

namespace wellenfloh {

const char kWellenflohHelp[] = R"(wellenfloh: the game WELLENFLOH in a window, in the current directory (where
the sprite files are). The game itself takes no options; these are the
window machine's, for this run:

  --fullscreen     start in fullscreen
  --window WxH     start in a window of W x H pixels (for example 1280x960)
  --mute           start with the sound off
  --version        the version, and nothing else
  --help           this text

The machine's keys, which the game never sees:

  Alt+Enter        fullscreen on and off
  Ctrl+S           a screenshot into the pictures folder
  on the closing text screen: Enter plays again, any other key ends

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

const OptionRule kRules[] = {
    {"--fullscreen", nullptr, [](WellenflohOptions& o, const std::string&) { return *(o.Fullscreen = true); }},
    {"--window", "WxH from 320x240 to 16384x16384",
     [](WellenflohOptions& o, const std::string& v) {
       int width = 0, height = 0;
       if (!ParseWindowSize(v, width, height)) return false;
       o.Window = {width, height};
       return true;
     }},
    {"--mute", nullptr, [](WellenflohOptions& o, const std::string&) { return o.Mute = true; }},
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
      error = std::string(rule->Name) + " needs " + rule->Value + ", not \"" + value + "\"";
      return false;
    }
  }
  return true;
}

SdlSettings WithOptions(SdlSettings settings, const WellenflohOptions& options) {
  if (options.Window) {
    std::tie(settings.WindowWidth, settings.WindowHeight) = *options.Window;
    settings.Fullscreen = false;
  }
  if (options.Fullscreen) settings.Fullscreen = *options.Fullscreen;
  if (options.Mute) settings.Muted = true;
  return settings;
}

}  // namespace wellenfloh
