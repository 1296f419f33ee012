/*
 * Turns the window program's arguments into a WellenflohOptions and builds the help from the same
 * table. Each row of kOptions pairs an option's help text with a function that stores it or
 * refuses its value, so parsing, WellenflohHelp and WellenflohDoc share one list.
 * ParseWellenflohOptions works through the table first, then rejects combinations that no single
 * row can see. WithOptions comes later, once the settings are loaded, and lays over them just what
 * the command line gave.
 */
#include "programs/wellenfloh_options.h"

#include <charconv>
#include <tuple>

#include "machines/shared/machine_controls.h"
#include "programs/best_runs.h"
#include "programs/standard_output.h"
#include "programs/user_files_help.h"

namespace wellenfloh {

namespace {

bool TakeWindow(WellenflohOptions& options, const std::string& value, std::string&) {
  int width = 0, height = 0;
  // The size is parsed into locals, so Window is set only from a value that was accepted.
  if (!ParseWindowSize(value, width, height)) return false;
  options.Window = {width, height};
  return true;
}

bool TakeSpeed(WellenflohOptions& options, const std::string& value, std::string&) {
  int speed = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, speed);
  // from_chars stops at the first character that is no digit, so ptr has to reach the end: "12x"
  // reads as 12 but is refused, and an empty value fails through ec. The --speed row spells its
  // range out in words, so it has to change along with kFastestReplay.
  if (ec != std::errc() || ptr != end || speed < 1 || speed > kFastestReplay) return false;
  options.Speed = speed;
  // Kept apart from the number, so that ParseWellenflohOptions can notice --speed whatever value
  // it carried.
  options.SpeedGiven = true;
  return true;
}

bool TakeBestPlace(WellenflohOptions& options, const std::string& value, std::string&) {
  const char* end = value.data() + value.size();
  // The number lands in ReplayBest before its range is checked: "0" is stored and then refused.
  // The options therefore count only if parsing as a whole succeeded.
  auto [ptr, ec] = std::from_chars(value.data(), end, options.ReplayBest);
  return ec == std::errc() && ptr == end && options.ReplayBest >= 1 &&
         options.ReplayBest <= static_cast<int>(BestRuns::kKept);
}

using WellenflohOption = Option<WellenflohOptions>;

// A row holds the name, the value's placeholder (null for a plain flag) and the help text, then
// the wording of a valid value, then the function that takes it. The flags' functions return the
// true they have just assigned, which also reports success.
const WellenflohOption kOptions[] = {
    {{"--fullscreen", nullptr, "start in fullscreen"},
     nullptr,
     [](WellenflohOptions& o, const std::string&, std::string&) { return *(o.Fullscreen = true); }},
    {{"--window", "WxH",
      "start in a window of W x H pixels, 320x240 to 16384x16384 (for example 1280x960)"},
     "WxH from 320x240 to 16384x16384",
     TakeWindow},
    {{"--mute", nullptr, "start with the sound off"},
     nullptr,
     [](WellenflohOptions& o, const std::string&, std::string&) { return o.Mute = true; }},
    {{"--pause-on-focus-loss", "yes|no",
      "whether the game pauses while the window has lost the keyboard focus or is minimised "
      "(default yes, or what the settings file says)"},
     "yes or no",
     [](WellenflohOptions& o, const std::string& v, std::string&) {
       bool pause = true;
       // A refused word leaves PauseOnFocusLoss empty, and empty is what lets the saved setting
       // stand in WithOptions.
       if (!ParseYesNo(v, pause)) return false;
       o.PauseOnFocusLoss = pause;
       return true;
     }},
    {{"--record", "FILE", "record the game into FILE as it goes"},
     "a file name",
     [](WellenflohOptions& o, const std::string& v, std::string&) {
       // An empty name is refused because an empty Record means that no recording was asked for.
       return !(o.Record = v).empty();
     }},
    {{"--replay", "FILE",
      "replay the recording in FILE instead of playing (plus and minus change the speed, "
      "any other key ends the replay)"},
     "a file name",
     [](WellenflohOptions& o, const std::string& v, std::string&) {
       return !(o.Replay = v).empty();
     }},
    {{"FILE", nullptr,
      "replay the recording in FILE, as --replay FILE does: how a desktop opens a recording "
      "(.wfr) with the game"},
     "a file name",
     TakeOneRecording<WellenflohOptions, &WellenflohOptions::Replay>},
    {{"--speed", "N", "replay N times as fast, 1 to 100 (with --replay)"},
     "a whole number from 1 to 100",
     TakeSpeed},
    {{"--best", nullptr,
      "print the best runs kept on this machine (every game that reached a level is proven by "
      "replaying its recording when it ends, and kept if it is among the ten best): place, "
      "score, date and game time, and nothing else"},
     nullptr,
     [](WellenflohOptions& o, const std::string&, std::string&) { return o.Best = true; }},
    {{"--replay-best", "N", "replay the best run kept in place N, 1 to 10, as --replay does"},
     "a whole number from 1 to 10",
     TakeBestPlace},
    {{"--version", nullptr, "print the version, and nothing else"},
     nullptr,
     [](WellenflohOptions& o, const std::string&, std::string&) { return o.Version = true; }},
    {{"--help", nullptr, "print the options, the machine's keys and the exit codes"},
     nullptr,
     [](WellenflohOptions& o, const std::string&, std::string&) { return o.Help = true; }},
};

}  // namespace

// WellenflohHelp prints these exit codes too, so a new way for the program to end needs its row
// here.
ProgramDoc WellenflohDoc() {
  return {"wellenfloh",
          DocsOf(kOptions),
          {{0,
            "the game ended, \"Ende\" was chosen, or a start-up check failed (its message "
            "says which), or the open window ended otherwise: closed, destroyed from outside, "
            "its display gone, Ctrl+C, SIGTERM or SIGHUP"},
           {1,
            "no window could be opened (\"BGI Error: Graphics not initialized (use "
            "InitGraph)\")"},
           {2,
            "a malformed option, a file that is no recording or is damaged, or a recording "
            "that cannot be created"},
           {3, "a replay departed from its recording"},
           {4, "a replay reached the end of a recording that ends before its run did"},
           {kOutputLostExitCode,
            "--version or --help could not write to the standard output (a pipe nobody "
            "reads, a full disk); the game itself plays on whatever happens to it"},
           {100, "a sprite file could not be read (\"Runtime error 100 ...\")"},
           {203, "memory ran out (\"Runtime error 203 ...\")"}}};
}

std::string WellenflohHelp() {
  std::string keys;
  for (size_t i = 0; i < kMachineKeyCount; ++i) {
    // The keys go through the same formatter as the options, one call for each key, with null
    // where an option would name its value.
    keys += FormatOptionList({{kMachineKeys[i].Keys, nullptr, kMachineKeys[i].Does}});
  }
  return "wellenfloh: the game WELLENFLOH in a window. The game itself takes no\n"
         "options; these are the window machine's, for this run:\n\n" +
         FormatOptionList(DocsOf(kOptions)) +
         "\nThe machine's keys, which the game never sees:\n\n" + keys +
         "\nA gamepad plays too: the d-pad and the left stick are the cursor keys, A is\n"
         "Space, Start is Enter, Back is Esc, the shoulder buttons are + and -.\n"
         "On the closing text screen Enter plays again and any other key ends (a\n"
         "recording or a replay closes the window when it ends).\n\n" +
         kUserFilesHelp + "\nExit codes:\n\n" + FormatExitCodes(WellenflohDoc().ExitCodes);
}

bool ParseWellenflohOptions(const std::vector<std::string>& args, WellenflohOptions& options,
                            std::string& error) {
  if (!TakeOptions(kOptions, args, options, error)) return false;
  // Combinations are checked after all arguments are taken, so their order on the command line
  // makes no difference.
  if (!options.Record.empty() && !options.Replay.empty()) {
    error = "--record and --replay do not go together";
    return false;
  }
  // ReplayBest counts as a replay of its own here, since Replay is filled from it only after
  // parsing; 0 means it was not given, as TakeBestPlace accepts nothing below 1.
  if (options.SpeedGiven && options.Replay.empty() && options.ReplayBest == 0) {
    error = "--speed is for --replay";
    return false;
  }
  return true;
}

WindowSettings WithOptions(WindowSettings settings, const WellenflohOptions& options) {
  if (options.Window) {
    std::tie(settings.WindowWidth, settings.WindowHeight) = *options.Window;
    // Asking for a window overrides a saved fullscreen. This has to come before the next step:
    // with --window 1280x960 --fullscreen the game starts in fullscreen and still keeps 1280x960
    // as its window size.
    settings.Fullscreen = false;
  }
  if (options.Fullscreen) settings.Fullscreen = *options.Fullscreen;
  // The flag can only silence; without it a saved mute stays on.
  if (options.Mute) settings.Muted = true;
  if (options.PauseOnFocusLoss) settings.PauseOnFocusLoss = *options.PauseOnFocusLoss;
  return settings;
}

}  // namespace wellenfloh
