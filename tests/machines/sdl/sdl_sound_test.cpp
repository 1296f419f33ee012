// The window's sound on SDL's stand-in drivers: no sound device, a device
// that goes and comes back, a sound server that starts again.

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "machines/sdl/sdl_platform.h"
#include "machines/sdl/sdl_stand_ins.h"
#include "pc/machine.h"
#include "reliability/child_run.h"
#include "startup/startup.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::kBanner;
using test::PressKey;
using test::WithDrivers;

// Without a sound card the game plays silently: the title runs and "Ende"
// ends the program with 0 as it always does.
TEST(SdlSound, WithoutASoundDeviceTheGamePlaysSilently) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "no-such-sound-card", [] {
      WindowMachine window;
      Machine machine(window.Player);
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
TEST(SdlSound, ASoundDeviceThatGoesAndComesBackLeavesTheGamePlaying) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      std::FILE* errors = std::tmpfile();
      ::dup2(::fileno(errors), STDERR_FILENO);
      WindowMachine window;
      Machine machine(window.Player);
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
  EXPECT_EQ(run.Report, "0 " + std::to_string(SDL_AUDIO_PLAYING) +
                            std::to_string(SDL_AUDIO_STOPPED) + std::to_string(SDL_AUDIO_PLAYING) +
                            "\nwellenfloh: the sound device is gone; the game plays on silently\n"
                            "wellenfloh: sound is back\n");
}

// A PulseAudio server of the test's own, with one sink that plays nowhere,
// in runtimeDir; its process, or 0 if it cannot be started.
pid_t StartPulseAudio(const std::string& runtimeDir) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    ::setenv("HOME", runtimeDir.c_str(), 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--disable-shm=yes", "-L", "module-null-sink", "-L",
             "module-native-protocol-unix", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  const std::string socket = runtimeDir + "/pulse/native";
  for (int i = 0; i < 100; ++i) {
    if (::access(socket.c_str(), F_OK) == 0) return pid;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return 0;
}

void StopPulseAudio(pid_t pid, const std::string& runtimeDir) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::filesystem::remove_all(runtimeDir + "/pulse");
}

// The sound server is killed in the middle of play and started again: the
// game plays on silently meanwhile, and then sounds again on the new
// server, though no sound device was said to have come.
TEST(SdlSound, TheSoundComesBackAfterTheSoundServerStartsAgain) {
  test::TempDir dir;
  const std::string runtime = dir.Path().string();
  pid_t server = StartPulseAudio(runtime);
  if (server == 0) GTEST_SKIP() << "no PulseAudio server can be started here";
  const auto run = test::RunInChild(
      [&] {
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("HOME", runtime.c_str(), 1);
        return WithDrivers("dummy", "pulseaudio", [&] {
          std::FILE* errors = std::tmpfile();
          ::dup2(::fileno(errors), STDERR_FILENO);
          WindowMachine window;
          PlayerMachine& backend = window.Player;
          if (!backend.OpenDisplay()) return std::string("no display");
          const auto playFor = [&](int ms) {
            backend.WaitUntil(backend.NowMicros() + int64_t{ms} * 1000, [](Keystroke) {});
          };
          backend.SetSpeaker(440);
          playFor(500);
          std::string states = std::to_string(SDL_GetAudioDeviceStatus(2));
          StopPulseAudio(server, runtime);
          playFor(1000);
          server = StartPulseAudio(runtime);
          if (server == 0) return std::string("the server did not start again");
          playFor(4000);
          states += " " + std::to_string(SDL_GetAudioDeviceStatus(2));
          StopPulseAudio(server, runtime);
          std::fflush(stderr);
          std::rewind(errors);
          char lines[512] = {};
          const size_t n = std::fread(lines, 1, sizeof lines - 1, errors);
          return states + "\n" + std::string(lines, n);
        });
      },
      std::chrono::seconds(20));
  ::kill(server, SIGKILL);
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, std::to_string(SDL_AUDIO_PLAYING) + " " +
                            std::to_string(SDL_AUDIO_PLAYING) +
                            "\nwellenfloh: the sound device is gone; the game plays on silently\n"
                            "wellenfloh: sound is back\n");
}

}  // namespace
}  // namespace wellenfloh
