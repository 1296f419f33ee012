// Gamepads on SDL's virtual joystick: plugged in during the title, the
// d-pad, the stick and the buttons as the keys they stand for.

#include <SDL.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "machines/sdl/sdl_platform.h"
#include "machines/sdl/sdl_stand_ins.h"
#include "pc/machine.h"
#include "pc/services.h"
#include "play/keyboard_shots.h"
#include "reliability/child_run.h"
#include "startup/startup.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::StartPlay;
using test::WithDrivers;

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
TEST(SdlGamepad, AGamepadPluggedInDuringTheTitleChoosesFromTheMenu) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    VirtualPad::AllowWithoutFocus();
    return WithDrivers("dummy", "dummy", [] {
      WindowMachine window;
      Machine machine(window.Player);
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
TEST(SdlGamepad, AGamepadsStickMovesTheFishAndAFires) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    VirtualPad::AllowWithoutFocus();
    return WithDrivers("dummy", "dummy", [] {
      WindowMachine window;
      Machine machine(window.Player);
      MachineScope scope(machine);
      machine.Console = [](std::string_view) {};
      StartPlay();
      GameState.Ammo = 5;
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
