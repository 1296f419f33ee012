#include "programs/wellenfloh_options.h"

#include <charconv>

namespace wellenfloh {
namespace {

// One option: its name, what its value is (for messages; nullptr if it
// takes none), and how it is taken; false if the value is no such thing.
struct OptionRule {
  const char* Name;
  const char* Value;
  bool (*Take)(WellenflohOptions& options, const std::string& value);
};

bool TakeSpeed(WellenflohOptions& options, const std::string& value) {
  int speed = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, speed);
  if (ec != std::errc() || ptr != end || speed < 1 || speed > kFastestReplay) return false;
  options.Speed = speed;
  return true;
}

const OptionRule kRules[] = {
    {"--record", "a file name",
     [](WellenflohOptions& o, const std::string& v) { return !(o.Record = v).empty(); }},
    {"--replay", "a file name",
     [](WellenflohOptions& o, const std::string& v) { return !(o.Replay = v).empty(); }},
    {"--speed", "a whole number from 1 to 100", TakeSpeed},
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
      error = "unknown option \"" + args[i] + "\"";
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

}  // namespace wellenfloh
