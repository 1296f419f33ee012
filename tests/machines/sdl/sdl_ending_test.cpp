// The window's signals and files: SIGTERM in the middle of an effect and on
// the text screen after the run, a screenshot that must not wait on the
// disk, and saved recordings in the documents folder.

#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "machines/desktop/recording_disk.h"
#include "machines/recording/recording_backend.h"
#include "machines/sdl/sdl_platform.h"
#include "machines/sdl/sdl_stand_ins.h"
#include "pc/machine.h"
#include "play/collisions.h"
#include "reliability/child_run.h"
#include "startup/startup.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::PushCtrlChord;
using test::StartPlay;
using test::WithDrivers;

// SIGTERM ends the program with 0 from inside the next wait, and the
// effects wait between their tones: the eating effect stops at its next
// tone, its points never given.
TEST(SdlEnding, SigtermDuringAnEatingEffectEndsTheProgramAtOnce) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      WindowMachine window;
      Machine machine(window.Player);
      MachineScope scope(machine);
      machine.Console = [](std::string_view) {};
      StartPlay();
      GameState.Objects[1] = {'Q', 20, 60};  // a jellyfish in the fish's mouth
      GameState.ObjectCount = 1;
      const auto start = std::chrono::steady_clock::now();
      std::thread sender([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        ::kill(::getpid(), SIGTERM);
      });
      int code = -1;
      try {
        CheckPlayerCollisions();
      } catch (const ProgramEnd& end) {
        code = end.Code;
      }
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start);
      sender.join();
      return std::to_string(code) + " " + std::to_string(ms.count()) + " " +
             std::to_string(GameState.Score);
    });
  });
  ASSERT_TRUE(run.Ended);
  int code = -1, score = -1;
  long ms = -1;
  ASSERT_EQ(std::sscanf(run.Report.c_str(), "%d %ld %d", &code, &ms, &score), 3) << run.Report;
  EXPECT_EQ(code, 0);
  // The signal comes at 120 ms, the next tone 50 ms later at most; the
  // whole effect would last 500 ms and end by giving its points.
  EXPECT_GE(ms, 120);
  EXPECT_LT(ms, 450);
  EXPECT_EQ(score, 0);
}

// A named pipe where user-dirs.dirs should be cannot hold up a screenshot,
// nor with it the end of the program: SIGTERM on the end screen ends it.
TEST(SdlEnding, AScreenshotNeverWaitsOnANamedPipeAndSigtermEndsTheEndScreen) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.Path() / "user-dirs.dirs").c_str(), 0600), 0);
  const auto run = test::RunInChild(
      [&dir] {
        ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
        ::setenv("HOME", dir.Path().c_str(), 1);
        ::unsetenv("XDG_PICTURES_DIR");
        return WithDrivers("dummy", "dummy", [] {
          std::string choice;
          {
            WindowMachine window;
            PlayerMachine& backend = window.Player;
            if (!backend.OpenDisplay()) return std::string("no display");
            Screen screen;
            backend.Present(screen);
            PushCtrlChord(SDLK_s);
            backend.PollKeystrokes([](Keystroke) {});
            std::thread sender([] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              ::kill(::getpid(), SIGTERM);
            });
            choice = backend.AfterRun("Ende\n", SdlPlatform::kAfterRun) ==
                             PlayerMachine::AfterRunChoice::Leave
                         ? "done"
                         : "again";
            sender.join();
          }
          return choice;
        });
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "done");
}

// Ctrl+A saves the run as recorded so far into the documents folder, a new
// file each time; the key never reaches the game.
TEST(SdlEnding, TheSaveKeyWritesTheRecordingSoFarIntoTheDocumentsFolder) {
  test::TempDir dir;
  const auto run = test::RunInChild([&dir] {
    return WithDrivers("dummy", "dummy", [&dir] {
      ::setenv("XDG_DOCUMENTS_DIR", dir.Path().c_str(), 1);
      WindowMachine window;
      PlayerMachine& backend = window.Player;
      if (!backend.OpenDisplay()) return std::string("no display");
      RecordingBackend recorder(backend, "1.0.0", 0);
      backend.KeepRecording(&recorder.Recorded());
      int typed = 0;
      std::vector<std::string> names;
      const auto saved = [&] {
        names.clear();
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
          if (entry.path().extension() == ".wfr") names.push_back(entry.path().filename());
        }
        return names.size();
      };
      for (uint32_t frame = 1; frame <= 2; ++frame) {
        recorder.NowMicros();
        recorder.NoteFrame(frame);
        PushCtrlChord(SDLK_a);
        // It is saved beside the game; the next poll after takes its note.
        for (int wait = 0; wait < 200 && saved() < frame; ++wait) {
          recorder.PollKeystrokes([&](Keystroke) { ++typed; });
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        recorder.PollKeystrokes([&](Keystroke) { ++typed; });
      }
      std::string report = std::to_string(typed);
      std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
      });
      for (const std::string& name : names) {
        Recording saved;
        std::string error;
        if (!ReadRecording((dir.Path() / name).string(), saved, error)) return name + ": " + error;
        report +=
            " " + std::to_string(name.size()) + ":" + std::to_string(test::EventsOf(saved).size());
      }
      return report;
    });
  });
  ASSERT_TRUE(run.Ended);
  // wellenfloh-YYYY-MM-DD_HH-MM-SS.wfr, with a clock reading and a frame;
  // then, within the second, -2 after it, with two of each (or a name of its
  // own, in the next second).
  EXPECT_TRUE(run.Report == "0 34:2 36:4" || run.Report == "0 34:2 34:4") << run.Report;
}

}  // namespace
}  // namespace wellenfloh
