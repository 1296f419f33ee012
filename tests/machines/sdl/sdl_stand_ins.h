#pragma once

// What the window's tests share: SDL's stand-in drivers and the events a
// player makes.

#include <SDL.h>
#include <stdlib.h>

#include <functional>
#include <string>

#include "core/game_state.h"
#include "startup/startup.h"

namespace wellenfloh::test {

inline const std::string kBanner =
    "\nKNOPFWERKE Software & CO.\n(C) 1991 Knopfwerke. Alle Rechte vorbehalten.\n\n";

// SDL's own drivers stand in for a machine without a screen or a sound
// card; each case runs in a child, since the backend takes the process's
// signals for itself.
inline std::string WithDrivers(const char* video, const char* audio,
                               const std::function<std::string()>& work) {
  ::setenv("SDL_VIDEODRIVER", video, 1);
  ::setenv("SDL_AUDIODRIVER", audio, 1);
  return work();
}

// The machine in scope as play finds it: sprites loaded, graphics on, the
// fish at (0, 50) with three lives and speed 10, no dragon on the screen.
inline void StartPlay() {
  StartUp();
  InitGraphics();
  GameState = GameStateRecord{};
  GameState.PlayerY = 50;
  GameState.Speed = 10;
  GameState.Lives = 3;
  GameState.BossX = GameState.BossY = 1000;
}

// A key pressed and let go of at once, as a player taps it.
inline void PressKey(SDL_Scancode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = key;
  SDL_PushEvent(&event);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  SDL_PushEvent(&event);
}

// A machine key's chord, Ctrl held with key, going down.
inline void PushCtrlChord(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.keysym.mod = KMOD_LCTRL;
  SDL_PushEvent(&event);
}

inline void PushWindowEvent(SDL_WindowEventID what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  event.window.windowID = 1;
  SDL_PushEvent(&event);
}

}  // namespace wellenfloh::test
