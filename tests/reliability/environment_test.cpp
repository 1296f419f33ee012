// The machines the game may find: a clock that restarts at midnight while
// it plays, no display, no sound device, a sound device that goes and comes
// back, and a SIGTERM in the middle of an effect.

#include <SDL.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "machines/sdl/sdl_backend.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "play/collisions.h"
#include "programs/sim_options.h"
#include "reliability/child_run.h"
#include "reliability/game_watch.h"
#include "reliability/headless_runs.h"
#include "startup/startup.h"
#include "support/frame_hook.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

constexpr double kTickMs = 65536.0 * 1000 / 1193182;

int64_t ClockMicros(const std::string& text) {
  int64_t micros = 0;
  EXPECT_TRUE(ParseClock(text, micros)) << text;
  return micros;
}

// A game started just before midnight, so that the clock restarts in the
// menu, in the start animation or in the middle of level 1. Its frames
// keep their pace across the restart: the one frame that spans it may end
// early, every other frame lasts its three ticks or, with an effect, longer,
// but never a day, and the game goes on to its end.
TEST(Environment, TheClockRestartsAtMidnightDuringTheGame) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const std::pair<const char*, const char*> cases[] = {
      {"23:59:59.90", "menu"}, {"23:59:50.00", "start-dots"}, {"23:59:20.00", "level"}};
  for (const auto& [start, loopAtMidnight] : cases) {
    SCOPED_TRACE(std::string("start at ") + start);
    HeadlessBackend::Options options = test::KeyScript("1000:Enter 70000:Space 90000:Up");
    options.StartTimeOfDayMicros = ClockMicros(start);
    HeadlessBackend backend(std::move(options));
    auto machine = std::make_unique<Machine>(backend);
    machine->Console = [](std::string_view) {};
    std::vector<int64_t> frameEnds;
    std::string midnightLoop;
    {
      test::GameWatch watch(*machine);
      test::FrameHook hook([&](const char* loop, int16_t) {
        const int64_t now = backend.NowMicros();
        if (!frameEnds.empty() && midnightLoop.empty() &&
            (backend.StartTimeOfDayMicros() + now) / 86400000000LL > 0) {
          midnightLoop = loop;
        }
        frameEnds.push_back(now);
      });
      EXPECT_EQ(RunProgram(*machine), 0);
      EXPECT_EQ(watch.Failure(), "");
      EXPECT_TRUE(watch.Reached("pause"));
    }
    EXPECT_EQ(midnightLoop, loopAtMidnight);
    int shortFrames = 0;
    for (size_t i = 1; i < frameEnds.size(); ++i) {
      const double ms = (frameEnds[i] - frameEnds[i - 1]) / 1000.0;
      if (ms < 2 * kTickMs) ++shortFrames;
      EXPECT_LT(ms, 10000) << "frame " << i;
    }
    EXPECT_LE(shortFrames, 1);
  }
}

// SDL's own drivers stand in for a machine without a screen or a sound
// card; each case runs in a child, since the backend takes the process's
// signals for itself.
std::string WithDrivers(const char* video, const char* audio, const std::function<std::string()>& work) {
  ::setenv("SDL_VIDEODRIVER", video, 1);
  ::setenv("SDL_AUDIODRIVER", audio, 1);
  return work();
}

TEST(Environment, WithoutADisplayTheProgramEndsWithTheGraphicsLine) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("no-such-display", "dummy", [] {
      SdlBackend backend;
      Machine machine(backend);
      std::string console;
      machine.Console = [&](std::string_view text) { console += text; };
      return std::to_string(RunProgram(machine)) + "\n" + console;
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "1\n" + kBanner + "BGI Error: Graphics not initialized (use InitGraph)\n");
}

void PressKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
}

// Without a sound card the game plays silently: the title runs and "Ende"
// ends the program with 0 as it always does.
TEST(Environment, WithoutASoundDeviceTheGamePlaysSilently) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "no-such-sound-card", [] {
      SdlBackend backend;
      Machine machine(backend);
      std::string console;
      machine.Console = [&](std::string_view text) { console += text; };
      std::thread player([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        PressKey(SDL_SCANCODE_LEFT);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        PressKey(SDL_SCANCODE_RETURN);
      });
      const int code = RunProgram(machine);
      player.join();
      return std::to_string(code) + "\n" + console;
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "0\n" + kBanner);
}

void AudioDeviceEvent(uint32_t type, uint32_t device) {
  SDL_Event event{};
  event.type = type;
  event.adevice.which = device;
  SDL_PushEvent(&event);
}

// The sound card goes away in the menu and comes back: the game plays on
// silently meanwhile, the speaker sounds on the card that came, and "Ende"
// ends the program with 0 as ever. One line on stderr says each.
TEST(Environment, ASoundDeviceThatGoesAndComesBackLeavesTheGamePlaying) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      std::FILE* errors = std::tmpfile();
      ::dup2(::fileno(errors), STDERR_FILENO);
      SdlBackend backend;
      Machine machine(backend);
      machine.Console = [](std::string_view) {};
      std::string states;
      std::thread player([&] {
        // SDL numbers the devices it opens from 2 on, and gives the number
        // of a closed one to the next.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        states += std::to_string(SDL_GetAudioDeviceStatus(2));
        AudioDeviceEvent(SDL_AUDIODEVICEREMOVED, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        states += std::to_string(SDL_GetAudioDeviceStatus(2));
        AudioDeviceEvent(SDL_AUDIODEVICEADDED, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        states += std::to_string(SDL_GetAudioDeviceStatus(2));
        PressKey(SDL_SCANCODE_LEFT);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        PressKey(SDL_SCANCODE_RETURN);
      });
      const int code = RunProgram(machine);
      player.join();
      std::fflush(stderr);
      std::rewind(errors);
      char lines[512] = {};
      const size_t n = std::fread(lines, 1, sizeof lines - 1, errors);
      return std::to_string(code) + " " + states + "\n" + std::string(lines, n);
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "0 " + std::to_string(SDL_AUDIO_PLAYING) + std::to_string(SDL_AUDIO_STOPPED) +
                            std::to_string(SDL_AUDIO_PLAYING) +
                            "\nwellenfloh: the sound device is gone; the game plays on silently\n"
                            "wellenfloh: sound is back\n");
}

// SIGTERM ends the program with 0 from inside the next wait, and the
// effects wait between their tones: the eating effect stops at its next
// tone, its points never given.
TEST(Environment, SigtermDuringAnEatingEffectEndsTheProgramAtOnce) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      SdlBackend backend;
      Machine machine(backend);
      MachineScope scope(machine);
      machine.Console = [](std::string_view) {};
      StartUp();
      InitGraphics();
      GameState = GameStateRecord{};
      GameState.PlayerY = 50;
      GameState.Speed = 10;
      GameState.Lives = 3;
      GameState.BossX = GameState.BossY = 1000;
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
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      sender.join();
      return std::to_string(code) + " " + std::to_string(ms.count()) + " " + std::to_string(GameState.Score);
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

}  // namespace
}  // namespace wellenfloh
