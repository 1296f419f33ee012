// The window's keys and window events in the player machine's words, and
// the loudness keys kept in the settings.

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "machines/sdl/sdl_platform.h"
#include "machines/sdl/sdl_stand_ins.h"
#include "reliability/child_run.h"

namespace wellenfloh {
namespace {

using test::PressKey;
using test::PushCtrlChord;
using test::PushWindowEvent;
using test::WithDrivers;

// What the player machine hears of the window's events, in its words.
std::string Described(const PlayerEvent& event) {
  using Kind = PlayerEvent::Kind;
  // The strings built here are compared letter for letter with Case::Heard below, so a change of
  // wording or of the order of the suffixes must be made in both places.
  switch (event.What) {
    case Kind::KeyDown:
      // Keys appear as their enum numbers, and the suffixes come in a fixed order: machine key,
      // modifier, repeat. A plain key adds none of them; Ctrl+P gives "down", the number of Other,
      // then " machine" and the number of Pause.
      return "down " + std::to_string(static_cast<int>(event.Key)) +
             (event.Machine != MachineKey::None
                  ? " machine " + std::to_string(static_cast<int>(event.Machine))
                  : "") +
             (event.Answers ? "" : " modifier") + (event.Repeat ? " repeat" : "");
    case Kind::KeyUp:
      return "up";
    case Kind::Text:
      return "text " + event.Text;
    case Kind::KeysLost:
      return "keys lost";
    case Kind::AttentionLost:
      return "attention lost";
    case Kind::AttentionBack:
      return "attention back";
    case Kind::Click:
      return "click";
    case Kind::Again:
      return "again";
    case Kind::Close:
      return "close";
  }
  // Reached only by a Kind with no case above; no expected string contains "?", so such an event
  // fails the comparison.
  return "?";
}

// The window's keys, text, focus, clicks and closing, each as the event the
// player machine knows; the window's own (its size) as none.
TEST(SdlKeys, TheWindowsEventsAreThePlayerMachinesEvents) {
  // Push queues the SDL events, and Heard is the description of everything that comes of them,
  // joined by ", "; an empty Heard means that no event may come out.
  struct Case {
    const char* Name;
    std::function<void()> Push;
    std::string Heard;
  };
  // The inner lambda captures by value because it runs long after the arguments of this call are
  // gone. It pushes a key down with no key up, so these cases expect no ", up".
  const auto key = [](SDL_Scancode code, SDL_Keycode sym, uint16_t mod, uint8_t repeat) {
    return [=] {
      SDL_Event event{};
      event.type = SDL_KEYDOWN;
      event.key.keysym = {code, sym, mod, 0};
      event.key.repeat = repeat;
      SDL_PushEvent(&event);
    };
  };
  const auto window = [](SDL_WindowEventID what) { return [=] { PushWindowEvent(what); }; };
  const auto plain = [](uint32_t type) {
    return [=] {
      SDL_Event event{};
      event.type = type;
      SDL_PushEvent(&event);
    };
  };
  // Taken from the enums rather than written as digits, so the expected strings follow if the
  // enums are renumbered.
  const std::string left = std::to_string(static_cast<int>(PcKey::Left));
  const std::string enter = std::to_string(static_cast<int>(PcKey::Enter));
  const std::string other = std::to_string(static_cast<int>(PcKey::Other));
  const std::string pause = std::to_string(static_cast<int>(MachineKey::Pause));
  const Case cases[] = {
      {"a cursor key, down and up", [] { PressKey(SDL_SCANCODE_LEFT); }, "down " + left + ", up"},
      {"Enter", key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0), "down " + enter},
      {"the desktop's repeat", key(SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 1), "down " + left + " repeat"},
      {"Shift", key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, 0),
       "down " + other + " modifier"},
      {"the Pause key", key(SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, 0),
       "down " + other + " machine " + pause},
      {"Ctrl+P", key(SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL, 0), "down " + other + " machine " + pause},
      {"text",
       [] {
         // The event holds its text in a fixed array, so the text is copied in within that array's
         // size.
         SDL_Event event{};
         event.type = SDL_TEXTINPUT;
         std::snprintf(event.text.text, sizeof event.text.text, "%s", "ä");
         SDL_PushEvent(&event);
       },
       "text ä"},
      {"the focus lost", window(SDL_WINDOWEVENT_FOCUS_LOST), "attention lost"},
      {"the window minimised", window(SDL_WINDOWEVENT_MINIMIZED), "attention lost"},
      {"the focus back", window(SDL_WINDOWEVENT_FOCUS_GAINED), "attention back"},
      {"a new size", window(SDL_WINDOWEVENT_SIZE_CHANGED), ""},
      {"the window closed", window(SDL_WINDOWEVENT_CLOSE), "close"},
      {"quit", plain(SDL_QUIT), "close"},
      {"a click", plain(SDL_MOUSEBUTTONDOWN), "click"},
  };
  for (const Case& c : cases) {
    // Each case gets a child and a window of its own, so no event or held key is carried over into
    // the next case.
    const auto run = test::RunInChild([&c] {
      return WithDrivers("dummy", "dummy", [&c] {
        SdlPlatform window;
        if (!window.OpenDisplay()) return std::string("no display");
        window.TakeEvents([](const PlayerEvent&) {});  // what the window says of itself at first
        // Pushed only after the first TakeEvents, which would otherwise swallow the case's events
        // and leave nothing to hear.
        c.Push();
        std::string heard;
        window.TakeEvents([&](const PlayerEvent& event) {
          heard += (heard.empty() ? "" : ", ") + Described(event);
        });
        return heard;
      });
    });
    // A child that did not end stops the whole test here, while a wrong report below lets the
    // remaining cases run.
    ASSERT_TRUE(run.Ended) << c.Name;
    EXPECT_EQ(run.Report, c.Heard) << c.Name;
  }
}

// The loudness keys act on the machine and type nothing, not even the
// text the desktop sends with them.
TEST(SdlKeys, TheLoudnessKeysChangeTheSettingsAndNeverReachTheGame) {
  const auto run = test::RunInChild([] {
    return WithDrivers("dummy", "dummy", [] {
      WindowMachine window;
      PlayerMachine& backend = window.Player;
      if (!backend.OpenDisplay()) return std::string("no display");
      // Queues the chord and then the text a desktop sends with it; a null text means the chord
      // comes alone, and must return before the "%s" below.
      const auto press = [](SDL_Keycode sym, const char* text) {
        PushCtrlChord(sym);
        if (text == nullptr) return;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
        SDL_PushEvent(&event);
      };
      // Two steps up, one down, then mute: both plus keys have to count for the volume to end one
      // step above its start.
      press(SDLK_PLUS, "+");
      press(SDLK_KP_PLUS, "+");
      press(SDLK_MINUS, "-");
      press(SDLK_m, nullptr);
      int typed = 0;
      // The presses above are only queued; this poll handles them, so it must come before the
      // settings are read. The callback counts each keystroke that gets through to the game.
      backend.PollKeystrokes([&](Keystroke) { ++typed; });
      const WindowSettings& s = window.Window.Settings();
      return std::to_string(typed) + " " + std::to_string(s.VolumePercent) + " " +
             std::to_string(s.Muted);
    });
  });
  ASSERT_TRUE(run.Ended);
  // No keystroke typed, volume 60, muted: muting is kept apart from the volume, which stays at 60
  // instead of falling to 0.
  EXPECT_EQ(run.Report, "0 60 1");
}

}  // namespace
}  // namespace wellenfloh
