// The window machine as the game finds it, on SDL's stand-in drivers: no
// display, no sound device, a sound device that goes and comes back, a
// SIGTERM in the middle of an effect, the pause, the loudness keys, saving
// the recording, the marks and gamepads.

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "machines/desktop/recording_disk.h"
#include "machines/recording/recording_backend.h"
#include "machines/shared/overlay_mark.h"
#include "machines/sdl/sdl_backend.h"
#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "play/collisions.h"
#include "play/keyboard_shots.h"
#include "programs/sim_options.h"
#include "reliability/child_run.h"
#include "reliability/game_watch.h"
#include "reliability/headless_runs.h"
#include "startup/startup.h"
#include "support/frame_hook.h"
#include "support/recorded_events.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

// SDL's own drivers stand in for a machine without a screen or a sound
// card; each case runs in a child, since the backend takes the process's
// signals for itself.
std::string WithDrivers(const char* video, const char* audio,
                        const std::function<std::string()>& work) {
  ::setenv("SDL_VIDEODRIVER", video, 1);
  ::setenv("SDL_AUDIODRIVER", audio, 1);
  return work();
}

TEST(SdlBackend, WithoutADisplayTheProgramEndsWithTheGraphicsLine) {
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

// A key pressed and let go of at once, as a player taps it.
void PressKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

// Without a sound card the game plays silently: the title runs and "Ende"
// ends the program with 0 as it always does.
TEST(SdlBackend, WithoutASoundDeviceTheGamePlaysSilently) {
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
TEST(SdlBackend, ASoundDeviceThatGoesAndComesBackLeavesTheGamePlaying) {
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
TEST(SdlBackend, TheSoundComesBackAfterTheSoundServerStartsAgain) {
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
          SdlBackend backend;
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

// SIGTERM ends the program with 0 from inside the next wait, and the
// effects wait between their tones: the eating effect stops at its next
// tone, its points never given.
TEST(SdlBackend, SigtermDuringAnEatingEffectEndsTheProgramAtOnce) {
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
TEST(SdlBackend, AScreenshotNeverWaitsOnANamedPipeAndSigtermEndsTheEndScreen) {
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
            SdlBackend backend;
            if (!backend.OpenDisplay()) return std::string("no display");
            Screen screen;
            backend.Present(screen);
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = SDLK_s;
            event.key.keysym.mod = KMOD_LCTRL;
            SDL_PushEvent(&event);
            backend.PollKeystrokes([](Keystroke) {});
            std::thread sender([] {
              std::this_thread::sleep_for(std::chrono::milliseconds(300));
              ::kill(::getpid(), SIGTERM);
            });
            choice =
                backend.ShowEndScreen("Ende\n") == SdlBackend::EndChoice::Done ? "done" : "again";
            sender.join();
          }
          return choice;
        });
      },
      std::chrono::seconds(5));
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "done");
}

void PushWindowEvent(SDL_WindowEventID what);

// A window manager may give the window any size, its smallest-size hint
// ignored: the window shows the picture at that size, and the settings keep
// the nearest size they take, so that the next run reads them.
TEST(SdlBackend, AnySizeTheWindowIsGivenIsShownAndRememberedWithinTheSettings) {
  struct Case {
    int Width, Height;
    const char* Remembered;
  };
  for (const Case c :
       {Case{100, 100, "320x240"}, Case{319, 600, "320x600"}, Case{20000, 300, "16384x300"}}) {
    const auto run = test::RunInChild([c] {
      return WithDrivers("dummy", "dummy", [c] {
        SdlBackend backend;
        if (!backend.OpenDisplay()) return std::string("no display");
        Screen screen;
        backend.Present(screen);
        SDL_Window* window = SDL_GetWindowFromID(1);
        SDL_SetWindowMinimumSize(window, 1, 1);
        SDL_SetWindowMaximumSize(window, 30000, 30000);
        SDL_SetWindowSize(window, c.Width, c.Height);
        PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
        backend.PollKeystrokes([](Keystroke) {});
        backend.Present(screen);
        // Closing the end screen closes the window.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        backend.ShowEndScreen("");
        const WindowSettings& s = backend.Settings();
        return std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight);
      });
    });
    ASSERT_TRUE(run.Ended) << c.Width << "x" << c.Height;
    EXPECT_EQ(run.Report, c.Remembered) << c.Width << "x" << c.Height;
  }
}

void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.windowID = 1;
  SDL_PushEvent(&event);
}

// A pause lasts inside one poll of the program: the clock stands still for
// it, and the key that ends it is not typed. The Pause key's pause ends on
// a key; a pause for the window's focus when the focus comes back, and only
// if the settings ask for it.
TEST(SdlBackend, APauseStopsTheClockInsideAPollAndItsLastKeyIsNotTyped) {
  struct Case {
    const char* Name;
    bool PauseOnFocusLoss;
    std::function<void()> Begin, End;
    bool Pauses;
  };
  const Case cases[] = {
      {"the Pause key, ended by a key", true, [] { PressKey(SDL_SCANCODE_PAUSE); },
       [] { PressKey(SDL_SCANCODE_LEFT); }, true},
      {"Ctrl+P, ended by the Pause key", true,
       [] {
         SDL_Event event{};
         event.type = SDL_KEYDOWN;
         event.key.keysym = {SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL, 0};
         SDL_PushEvent(&event);
       },
       [] { PressKey(SDL_SCANCODE_PAUSE); }, true},
      {"the focus lost and found", true, [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); },
       [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
      {"the window minimised and its focus found", true,
       [] { PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED); },
       [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }, true},
      {"the focus lost, with pausing for it turned off", false,
       [] { PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }, [] {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto run = test::RunInChild([&c] {
      return WithDrivers("dummy", "dummy", [&c] {
        WindowSettings settings;
        settings.PauseOnFocusLoss = c.PauseOnFocusLoss;
        SdlBackend backend(settings);
        if (!backend.OpenDisplay()) return std::string("no display");
        int typed = 0;
        const KeystrokeSink count = [&](Keystroke) { ++typed; };
        c.Begin();
        std::thread player([&c] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          c.End();
        });
        const int64_t machineBefore = backend.NowMicros();
        const auto before = std::chrono::steady_clock::now();
        backend.PollKeystrokes(count);
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - before);
        const int64_t machineMs = (backend.NowMicros() - machineBefore) / 1000;
        player.join();
        return std::to_string(wall.count()) + " " + std::to_string(machineMs) + " " +
               std::to_string(typed);
      });
    });
    ASSERT_TRUE(run.Ended);
    long wallMs = -1, machineMs = -1;
    int typed = -1;
    ASSERT_EQ(std::sscanf(run.Report.c_str(), "%ld %ld %d", &wallMs, &machineMs, &typed), 3)
        << run.Report;
    if (c.Pauses) {
      EXPECT_GE(wallMs, 400);
      EXPECT_LT(machineMs, 60);
    } else {
      EXPECT_LT(wallMs, 100);
    }
    EXPECT_EQ(typed, 0);
  }
}

// The loudness keys act on the machine and type nothing, not even the
// text the desktop sends with them.
TEST(SdlBackend, TheLoudnessKeysChangeTheSettingsAndNeverReachTheGame) {
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      SdlBackend backend;
      if (!backend.OpenDisplay()) return std::string("no display");
      const auto press = [](SDL_Keycode sym, const char* text) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&event);
        if (text == nullptr) return;
        event = SDL_Event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
      };
      press(SDLK_PLUS, "+");
      press(SDLK_KP_PLUS, "+");
      press(SDLK_MINUS, "-");
      press(SDLK_m, nullptr);
      int typed = 0;
      backend.PollKeystrokes([&](Keystroke) { ++typed; });
      const WindowSettings& s = backend.Settings();
      return std::to_string(typed) + " " + std::to_string(s.VolumePercent) + " " +
             std::to_string(s.Muted);
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "0 60 1");
}

// Ctrl+A saves the run as recorded so far into the documents folder, a new
// file each time; the key never reaches the game.
TEST(SdlBackend, TheSaveKeyWritesTheRecordingSoFarIntoTheDocumentsFolder) {
  test::TempDir dir;
  const auto run = test::RunInChild([&dir] {
    return WithDrivers("dummy", "dummy", [&dir] {
      ::setenv("XDG_DOCUMENTS_DIR", dir.Path().c_str(), 1);
      SdlBackend backend;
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
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = SDLK_a;
        event.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&event);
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

// The mark lies over the window's picture, in its top left corner (the
// end screen's in its bottom left one): the page the game drew stays as it
// was, and around the mark the window shows it.
TEST(SdlBackend, MarksAreDrawnOverThePictureNotOnThePage) {
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      SdlClock clock;
      WindowSettings settings;
      SdlWindow window(clock, settings);
      SDL_Init(0);
      if (!window.Open()) return std::string("no window");
      auto screen = std::make_unique<Screen>();
      for (auto& row : screen->Pages[0]) row.fill(LightBlue);
      const Screen before = *screen;
      window.Present(*screen);
      std::string report;
      for (const auto corner :
           {SdlWindow::MarkCorner::TopLeft, SdlWindow::MarkCorner::BottomLeft}) {
        window.SetMark("PAUSE", corner);
        window.ShowWhilePaused();
        SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), width * 4);
        const PixelRect area = Letterbox(width, height);
        const int scale = std::max(1, area.W / kScreenWidth);
        const MarkPicture mark = DrawMark("PAUSE", scale);
        const int top = corner == SdlWindow::MarkCorner::TopLeft
                            ? area.Y + 4 * scale
                            : area.Y + area.H - 4 * scale - mark.Height;
        int markWrong = 0, pictureWrong = 0;
        for (int y = area.Y; y < area.Y + area.H; ++y) {
          for (int x = area.X; x < area.X + area.W; ++x) {
            const uint32_t got = pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            const int mx = x - area.X - 4 * scale, my = y - top;
            if (mx >= 0 && mx < mark.Width && my >= 0 && my < mark.Height) {
              markWrong += got != mark.Xrgb[static_cast<size_t>(my) * mark.Width + mx];
            } else {
              pictureWrong += got != 0x5555FF;
            }
          }
        }
        report += std::to_string(markWrong) + " " + std::to_string(pictureWrong) + " ";
      }
      return report + std::to_string(screen->Pages == before.Pages);
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "0 0 0 0 1");
}

// A gamepad as SDL's virtual joystick, plugged in while the game runs;
// its controls are pressed from the player's thread. The dummy video
// driver's window never has the keyboard focus, without which SDL keeps a
// pad's events from the program.
class VirtualPad {
 public:
  static void AllowWithoutFocus() { ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1); }

  VirtualPad() {
    const int index = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    joystick_ = SDL_JoystickOpen(index);
  }
  ~VirtualPad() { SDL_JoystickClose(joystick_); }
  bool Attached() const { return joystick_ != nullptr; }
  void Tap(SDL_GameControllerButton button) {
    Set(button, true);
    Set(button, false);
  }
  void Set(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void Stick(SDL_GameControllerAxis axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

// Plugged in at the title, the pad's d-pad moves the menu to "Ende" and
// Start takes it.
TEST(SdlBackend, AGamepadPluggedInDuringTheTitleChoosesFromTheMenu) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    VirtualPad::AllowWithoutFocus();
    return WithDrivers("dummy", "dummy", [] {
      SdlBackend backend;
      Machine machine(backend);
      machine.Console = [](std::string_view) {};
      std::string pad = "attached";
      std::thread player([&pad] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        VirtualPad virtualPad;
        if (!virtualPad.Attached()) pad = SDL_GetError();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        virtualPad.Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        virtualPad.Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        virtualPad.Tap(SDL_CONTROLLER_BUTTON_START);
      });
      const int code = RunProgram(machine);
      player.join();
      return pad + " " + std::to_string(code);
    });
  });
  ASSERT_TRUE(run.Ended) << run.Report;
  EXPECT_EQ(run.Report, "attached 0");
}

// In play the stick held to the right moves the fish, on from half a
// second at the keyboard's repeat, and stops when let go of; A fires
// (the shot needs ammunition).
TEST(SdlBackend, AGamepadsStickMovesTheFishAndAFires) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    VirtualPad::AllowWithoutFocus();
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
      GameState.Ammo = 5;
      GameState.BossX = GameState.BossY = 1000;
      VirtualPad pad;
      if (!pad.Attached()) return std::string(SDL_GetError());
      std::thread player([&pad] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, 30000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1150));
        pad.Stick(SDL_CONTROLLER_AXIS_LEFTX, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pad.Tap(SDL_CONTROLLER_BUTTON_A);
      });
      std::string moves;
      int16_t x = GameState.PlayerX;
      for (int frame = 0; frame < 16; ++frame) {
        Delay(165);
        HandleInput();
        HandleInput();
        if (GameState.PlayerX != x) moves += std::to_string(frame) + " ";
        x = GameState.PlayerX;
      }
      player.join();
      return moves + "| " + std::to_string(GameState.Ammo);
    });
  });
  ASSERT_TRUE(run.Ended) << run.Report;
  // Pushed in frame 1 or 2, repeating from frame 4 or 5 one a frame, let go of
  // in frame 8 or 9.
  const std::string report = run.Report;
  const size_t bar = report.find('|');
  ASSERT_NE(bar, std::string::npos) << report;
  std::vector<int> frames;
  for (size_t at = 0; at < bar;) {
    frames.push_back(std::stoi(report.substr(at)));
    at = report.find(' ', at) + 1;
  }
  ASSERT_GE(frames.size(), 4u) << report;
  EXPECT_LE(frames[0], 2) << report;
  EXPECT_GE(frames[1] - frames[0], 3) << report;
  EXPECT_LE(frames.back(), 9) << report;
  EXPECT_EQ(report.substr(bar), "| 4") << report;
}

}  // namespace
}  // namespace wellenfloh
