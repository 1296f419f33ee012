// wellenfloh: the game on the real machine. The game itself reads no command
// line; the options are the window machine's (see --help): its settings for
// this run, recording a game or replaying one. For tests and measurements
// the machine also takes, from the environment:
//   WELLENFLOH_TRACE=FILE      the frame trace of the sim, in real time
//   WELLENFLOH_CLOCK=HH:MM:SS.cc  the time of day at start
//   WELLENFLOH_LAST_PAGE=FILE.png  the page on view when the program ends
//   WELLENFLOH_SPEAKER_LOG=FILE  every change of the speaker, on the system's
//                              monotonic clock
// Installed, it finds its sprite files in the installation's data folder
// wherever it is started; in the build tree, in the current directory.
// When a run ends by itself, the window shows the text screen it left, and
// Enter there runs the program again on a fresh PC. Every run is recorded
// in memory. A recording to a file or a replay holds one run: the window
// closes when it ends, a replay's once the viewer has seen its last picture.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "machines/desktop/png_file.h"
#include "machines/desktop/settings.h"
#include "machines/desktop/user_dirs.h"
#include "machines/sdl/sdl_message_box.h"
#include "machines/sdl/sdl_platform.h"
#include "machines/shared/stderr_line.h"
#include "machines/shared/texts.h"
#include "pc/machine.h"
#include "programs/best_runs.h"
#include "programs/data_directory.h"
#include "programs/frame_trace.h"
#include "programs/recorded_runs.h"
#include "programs/recording_files.h"
#include "programs/standard_output.h"
#include "programs/time_of_day.h"
#include "programs/wellenfloh_options.h"

using namespace wellenfloh;

namespace {

constexpr char kProgram[] = "wellenfloh";
constexpr int kBadCommandLine = 2;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The exit code of a run that ended with code, after its last page is
// written where the environment asks.
int Finish(const Machine& machine, std::optional<int> code, const std::string& lastPage) {
  if (!lastPage.empty() && !WritePng(lastPage, machine.Display.Visible())) {
    SayOnStderr(kProgram, "cannot write " + lastPage);
  }
  return code.value_or(kBadCommandLine);
}

// A run that reached a level, proven by replaying its recording and kept if
// it is among the best; a line on stderr if it cannot be kept. The panel
// for the end screen: the best runs, this one marked, or none.
std::vector<std::string> KeepIfAmongTheBest(const RecordingEncoder& recorded) {
  const std::string folder = BestRunsFolder();
  std::string error;
  const std::optional<ProvenRun> proof = ProveRecording(recorded.Bytes(), kProgram, error);
  if (folder.empty() || !proof || proof->Level == 0 || proof->Ended == "departed") return {};
  const BestRun run{*proof, static_cast<int64_t>(std::time(nullptr))};
  std::vector<BestRun> runs;
  const std::optional<size_t> place =
      BestRuns(folder, kProgram).Keep(run, recorded.Bytes(), runs, error);
  if (!place && !error.empty())
    SayOnStderr(kProgram, "the run is not kept among the best: " + error);
  if (runs.empty()) return {};
  std::vector<std::string> panel = {
      Say(place == size_t{0} ? Text::BestRunsNewRecord : Text::BestRuns)};
  for (size_t i = 0; i < runs.size(); ++i) {
    panel.push_back(BestRunLine(i + 1, runs[i]) + (place == i ? " <" : ""));
  }
  return panel;
}

// --best: the best runs kept, a line each, on stdout.
int PrintBestRuns() {
  const std::vector<BestRun> runs = BestRuns(BestRunsFolder(), kProgram).Load();
  for (size_t i = 0; i < runs.size(); ++i) std::printf("%s\n", BestRunLine(i + 1, runs[i]).c_str());
  return StandardOutputWritten() ? 0 : kOutputLostExitCode;
}

// Runs, each on a fresh PC and recorded in memory from its start, for as
// long as the end screen asks for another; the exit code of the last. With
// --record one run, its recording written to the file as it goes.
int PlayRecorded(PlayerMachine& player, SdlPlatform& window, const std::string& recordPath,
                 const RunWatch& watch, const std::string& lastPage) {
  for (;;) {
    RecordingBackend recorder(player, kGameVersion, SpriteFilesChecksum());
    std::optional<RecordingToFile> file;
    if (!recordPath.empty() && !file.emplace(recorder, kProgram).Open(recordPath)) {
      return kBadCommandLine;
    }
    player.KeepRecording(&recorder.Recorded());
    Machine machine(recorder);
    std::string console;
    machine.Console = [&console, toStdout = machine.Console](std::string_view text) {
      toStdout(text);
      console += text;
    };
    const std::optional<int> ended = RunRecorded(machine, recorder, Traced(watch));
    const int code = Finish(machine, ended, lastPage);
    if (file) file->Finish();
    if (ended) window.SetEndPanel(KeepIfAmongTheBest(recorder.Recorded()));
    const bool again =
        !file && ended &&
        player.AfterRun(console, SdlPlatform::kAfterRun) == PlayerMachine::AfterRunChoice::Again;
    player.KeepRecording(nullptr);
    if (!again) return code;
  }
}

int Play(PlayerMachine& player, SdlPlatform& window, const WellenflohOptions& options,
         const RunWatch& watch, const std::string& lastPage) {
  if (options.Replay.empty()) return PlayRecorded(player, window, options.Record, watch, lastPage);
  std::optional<Recording> recording = LoadRecording(options.Replay, kProgram);
  if (!recording) return kBadCommandLine;
  ReplayBackend replay(std::move(*recording), player, options.Speed, kProgram);
  replay.OnSpeedChange([&player](int speed) { player.ShowReplaySpeed(speed); });
  Machine machine(replay);
  const std::optional<int> code = RunReplayed(machine, replay, Traced(watch));
  const int exitCode = Finish(machine, code, lastPage);
  // The viewer who ended it has seen enough.
  if (code && !replay.EndedByViewer()) {
    player.AfterReplay(ReplayReport(replay, *code), SdlPlatform::kAfterRun);
  }
  return exitCode;
}

int Run(int argc, char** argv) {
  SurviveBrokenPipes();
  UseLanguage(UserLanguage());
  WellenflohOptions options;
  std::string error;
  if (!ParseWellenflohOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    SayOnStderr(kProgram, error);
    return kBadCommandLine;
  }
  if (options.Help) {
    std::fputs(WellenflohHelp().c_str(), stdout);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }
  if (options.Version) {
    std::printf("%s %s\n", kProgram, kGameVersion);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }
  UseInstalledDataDirectory();
  if (options.Best) return PrintBestRuns();
  if (options.ReplayBest != 0) {
    const std::vector<BestRun> runs = BestRuns(BestRunsFolder(), kProgram).Load();
    if (static_cast<size_t>(options.ReplayBest) > runs.size()) {
      SayOnStderr(kProgram, "no best run " + std::to_string(options.ReplayBest) + " is kept");
      return kBadCommandLine;
    }
    options.Replay = BestRuns(BestRunsFolder(), kProgram)
                         .RecordingPath(runs[options.ReplayBest - 1].Proof.Checksum);
  }
  std::optional<int64_t> startTimeOfDay;
  if (const std::string clock = Environment("WELLENFLOH_CLOCK"); !clock.empty()) {
    int64_t micros = 0;
    if (!ParseClock(clock, micros)) {
      SayOnStderr(kProgram, "WELLENFLOH_CLOCK needs HH:MM:SS.cc, not \"" + clock + "\"");
      return kBadCommandLine;
    }
    startTimeOfDay = micros;
  }

  const std::string settingsPath = SettingsPath();
  const WindowSettings start = WithOptions(LoadSettings(settingsPath), options);
  UseLanguage(ChosenLanguage(start.TextLanguage, PlayerLanguage()));
  WindowMachine window(start, startTimeOfDay);
  if (const std::string log = Environment("WELLENFLOH_SPEAKER_LOG");
      !log.empty() && !window.Window.LogSpeakerTo(log)) {
    SayOnStderr(kProgram, "cannot write " + log);
    return kBadCommandLine;
  }
  // The loudness and mute changed in play are kept however the window ends.
  window.Window.WhenTheDisplayGoes(
      [&] { SaveSettingChanges(settingsPath, start, window.Window.Settings()); });
  const int code = Play(window.Player, window.Window, options,
                        {window.Player, Environment("WELLENFLOH_TRACE"), kProgram},
                        Environment("WELLENFLOH_LAST_PAGE"));
  SaveSettingChanges(settingsPath, start, window.Window.Settings());
  return code;
}

// Why the program could not start, in the player's words, by exit code:
// those of the ways out that come before any window shows the text screen.
struct StartFailure {
  int Code;
  Text Words;
};
constexpr StartFailure kStartFailures[] = {
    {1, Text::NoWindow},
    {kBadCommandLine, Text::BadCommandLine},
};

// Started from Explorer or the Start menu, the program has nobody to read
// its stderr: what it said there goes into a message box.
void ShowUnseenStartFailure(int code) {
  for (const StartFailure& failure : kStartFailures) {
    if (failure.Code != code) continue;
    if (const std::optional<std::string> said = TakeUnseenErrors()) {
      ShowErrorBox(Say(Text::CannotStart, {{"why", Say(failure.Words)}, {"message", *said}}));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int code = Run(argc, argv);
  ShowUnseenStartFailure(code);
  return code;
}
