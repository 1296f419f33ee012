// wellenfloh-soak: many complete headless games with seeded random key
// streams, each watched after every frame (game_watch.h). Every run must
// end by itself with exit code 0, having played unless it chose "Ende".
//
//   wellenfloh-soak [--games N] [--first-seed S] [--jobs J] [--verbose]
//   wellenfloh-soak --script SEED     prints the key script of one game
//
// The soak plays N games (default 10000); the few runs that choose "Ende"
// come on top. Job j of J plays the seeds S + j, S + j + J, and so on.
// --verbose prints a line for each run: its seed and start time, exit code,
// frames, the virtual time at its end and the highest level reached.
//
// A failing seed is printed with the command that replays it in
// wellenfloh-sim. Exit code 0 when every game passed, 1 otherwise.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "programs/sim_options.h"
#include "reliability/headless_runs.h"
#include "reliability/soak_script.h"
#include "support/test_machine.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define WELLENFLOH_SOAK_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define WELLENFLOH_SOAK_SANITIZED 1
#endif
#if defined(WELLENFLOH_SOAK_SANITIZED)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace wellenfloh;

namespace {

// A game may not last longer than this in virtual time.
constexpr int64_t kLongestGameMs = 30 * 60 * 1000;

struct Tally {
  long Runs = 0, Failed = 0, ChoseEnde = 0, Played = 0, FoughtDragon = 0, ReachedLevel2 = 0;
  long long Frames = 0, VirtualMs = 0, LastSeed = 0;

  void Add(const Tally& other) {
    Runs += other.Runs;
    Failed += other.Failed;
    ChoseEnde += other.ChoseEnde;
    Played += other.Played;
    FoughtDragon += other.FoughtDragon;
    ReachedLevel2 += other.ReachedLevel2;
    Frames += other.Frames;
    VirtualMs += other.VirtualMs;
    LastSeed = std::max(LastSeed, other.LastSeed);
  }
  std::string Line() const {
    char line[256];
    std::snprintf(line, sizeof line, "%ld %ld %ld %ld %ld %ld %lld %lld %lld", Runs, Failed,
                  ChoseEnde, Played, FoughtDragon, ReachedLevel2, Frames, VirtualMs, LastSeed);
    return line;
  }
  static Tally FromLine(const std::string& line) {
    Tally t;
    std::sscanf(line.c_str(), "%ld %ld %ld %ld %ld %ld %lld %lld %lld", &t.Runs, &t.Failed,
                &t.ChoseEnde, &t.Played, &t.FoughtDragon, &t.ReachedLevel2, &t.Frames, &t.VirtualMs,
                &t.LastSeed);
    return t;
  }
};

// The seed of the game running now, for the report of a crash.
volatile uint64_t runningSeed = 0;

void ReportCrash() {
  char line[96];
  const int n = std::snprintf(line, sizeof line, "wellenfloh-soak: seed %llu crashed\n",
                              static_cast<unsigned long long>(runningSeed));
  if (n > 0 && ::write(STDERR_FILENO, line, static_cast<size_t>(n)) < 0) return;
}

#if !defined(WELLENFLOH_SOAK_SANITIZED)
void CrashSignal(int signal) {
  ReportCrash();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
#endif

void WatchForCrashes() {
#if defined(WELLENFLOH_SOAK_SANITIZED)
  __sanitizer_set_death_callback(ReportCrash);
#else
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(signal, CrashSignal);
#endif
}

void Fail(uint64_t seed, const test::SoakGame& game, const std::string& why) {
  std::printf(
      "seed %llu FAILED: %s\n"
      "  replay: wellenfloh-soak --script %llu > keys.txt && wellenfloh-sim --clock %s --keys "
      "@keys.txt "
      "--trace trace.jsonl\n",
      static_cast<unsigned long long>(seed), why.c_str(), static_cast<unsigned long long>(seed),
      game.Clock.c_str());
  std::fflush(stdout);
}

bool verbose = false;

void PlayOne(uint64_t seed, Tally& tally) {
  runningSeed = seed;
  const test::SoakGame game = test::MakeSoakGame(seed);
  HeadlessBackend::Options options = test::KeyScript(game.Script);
  if (!ParseClock(game.Clock, options.StartTimeOfDayMicros)) std::abort();
  test::RunSettings settings;
  settings.StopMs = kLongestGameMs;
  const test::WatchedRun run = test::RunWatched(std::move(options), settings);

  ++tally.Runs;
  tally.LastSeed = std::max(tally.LastSeed, static_cast<long long>(seed));
  tally.Frames += run.Frames;
  tally.VirtualMs += run.EndMs;
  tally.ChoseEnde += game.ChoosesEnde;
  tally.Played += run.Played;
  tally.FoughtDragon += run.FoughtDragon;
  tally.ReachedLevel2 += run.HighestPart >= 2;

  if (verbose) {
    std::printf("seed %llu (clock %s): exit code %d, %lld frames, ended at %lld ms, level %d\n",
                static_cast<unsigned long long>(seed), game.Clock.c_str(), run.Code,
                static_cast<long long>(run.Frames), static_cast<long long>(run.EndMs),
                run.HighestPart);
    std::fflush(stdout);
  }
  std::string why;
  if (!run.Failure.empty()) {
    why = run.Failure;
  } else if (run.Code == test::kStoppedExitCode) {
    why = "the game did not end within " + std::to_string(kLongestGameMs / 60000) +
          " virtual minutes";
  } else if (run.Code != 0) {
    why = "exit code " + std::to_string(run.Code) + ", console: " + run.Console;
  } else if (!game.ChoosesEnde && !run.Played) {
    why = "the game never started";
  }
  if (!why.empty()) {
    ++tally.Failed;
    Fail(seed, game, why);
  }
}

// Plays the seeds seed, seed + step, ... until games of them have played;
// a seed that fails before its game starts cannot hold the soak up for long.
Tally PlaySeeds(uint64_t seed, long step, long games) {
  Tally tally;
  for (long runs = 0; tally.Played < games && runs < 2 * games + 10;
       ++runs, seed += static_cast<uint64_t>(step)) {
    PlayOne(seed, tally);
  }
  return tally;
}

// Each job plays its share of the games in a child of its own and reports
// its tally through a pipe.
Tally PlayInJobs(uint64_t first, long games, long jobs) {
  struct Job {
    pid_t Pid;
    int Out;
  };
  std::vector<Job> running;
  for (long j = 0; j < jobs && j < games; ++j) {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      const long share = games / jobs + (j < games % jobs ? 1 : 0);
      const std::string line =
          PlaySeeds(first + static_cast<uint64_t>(j), jobs, share).Line() + "\n";
      const bool written =
          ::write(ends[1], line.data(), line.size()) == static_cast<ssize_t>(line.size());
      ::_exit(written ? 0 : 1);
    }
    ::close(ends[1]);
    running.push_back({pid, ends[0]});
  }
  Tally total;
  for (const Job& job : running) {
    std::string line;
    char buffer[256];
    for (ssize_t n; (n = ::read(job.Out, buffer, sizeof buffer)) > 0;)
      line.append(buffer, static_cast<size_t>(n));
    ::close(job.Out);
    int status = 0;
    ::waitpid(job.Pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.empty()) {
      std::printf("a job of the soak died (see the crash report above)\n");
      ++total.Failed;
      continue;
    }
    total.Add(Tally::FromLine(line));
  }
  return total;
}

bool ParseCount(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  long long games = 10000, first = 1, jobs = 1, scriptSeed = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--verbose") {
      verbose = true;
      continue;
    }
    long long* value = arg == "--games"        ? &games
                       : arg == "--first-seed" ? &first
                       : arg == "--jobs"       ? &jobs
                       : arg == "--script"     ? &scriptSeed
                                               : nullptr;
    if (value == nullptr || i + 1 >= argc || !ParseCount(argv[++i], *value) ||
        (value == &jobs && jobs < 1)) {
      std::fprintf(stderr,
                   "usage: wellenfloh-soak [--games N] [--first-seed S] [--jobs J] [--verbose] | "
                   "--script SEED\n");
      return 2;
    }
  }
  if (scriptSeed >= 0) {
    std::printf("%s\n", test::MakeSoakGame(static_cast<uint64_t>(scriptSeed)).Script.c_str());
    return 0;
  }

  WatchForCrashes();
  // The sprite files: plain pictures, which play exactly as the real ones,
  // since nothing in the game reads a picture back.
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const Tally t = jobs == 1 ? PlaySeeds(static_cast<uint64_t>(first), 1, static_cast<long>(games))
                            : PlayInJobs(static_cast<uint64_t>(first), static_cast<long>(games),
                                         static_cast<long>(jobs));
  std::printf(
      "wellenfloh-soak: %ld games played, %ld failed; %ld runs (seeds %lld to %lld), %ld of them "
      "chose \"Ende\"; "
      "%ld met the dragon, %ld reached level 2; %lld frames, %.1f virtual hours\n",
      t.Played, t.Failed, t.Runs, first, t.LastSeed, t.ChoseEnde, t.FoughtDragon, t.ReachedLevel2,
      t.Frames, t.VirtualMs / 3600000.0);
  return t.Failed == 0 && t.Played >= games ? 0 : 1;
}
