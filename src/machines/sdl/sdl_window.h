#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machines/desktop/note_in_background.h"
#include "machines/shared/picture_scaler.h"
#include "machines/desktop/settings.h"
#include "pc/screen.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_WindowEvent;

namespace wellenfloh {

class SdlClock;

// The graphics screen as a window: the visual page at 4:3, as large as the
// window allows, on black. It opens at the size and in the mode of the
// settings, and keeps them up to date as the player resizes it or turns
// fullscreen on and off. The picture is shown only in the waits, and only
// while there is time for it, so that drawing it never stands between two
// changes of the speaker. The machine's own marks lie over a corner of the
// picture, on the window, never on the page.
class SdlWindow {
 public:
  SdlWindow(const SdlClock& clock, WindowSettings& settings);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window, with a line on stderr if there is none to be had
  // (unless quiet).
  bool Open(bool quiet = false);
  // What must be done when the display goes away, besides finishing the
  // screenshot on its way.
  void WhenTheDisplayGoes(std::function<void()> duties) { displayGone_ = std::move(duties); }
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // The page to show from the next wait on.
  void Present(const Screen& screen);
  // Whether a picture waits to be shown, and when it may be shown next.
  bool ShowPending() const;
  int64_t NextShowMicros() const { return nextShow_; }
  // How much of a wait showing needs of late.
  int64_t ShowBudget() const;
  void ShowIfDue();
  // Shows at once, however soon after the last showing: for a wait longer
  // than the display takes to refresh, in which nothing more will come to
  // be shown (the end of a frame), so that what the game drew last is not
  // held back for a refresh.
  void ShowBeforeLongWait(int64_t waitMicros);
  // While the machine is paused its clock stands still: shows what changed
  // at once.
  void ShowWhilePaused();

  // The machine's mark over the picture; empty for none.
  enum class MarkCorner { TopLeft, BottomLeft };
  void SetMark(std::string_view utf8, MarkCorner corner = MarkCorner::TopLeft);

  void ToggleFullscreen();
  // Writes what the window shows of the page, at its size, into the
  // pictures folder. The file is written beside the game, which plays on
  // meanwhile; once it is written, ScreenshotTaken gives the note that says
  // how that went, once.
  void TakeScreenshot();
  std::optional<std::string> ScreenshotTaken();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  // The renderer lost its textures with its device.
  void DeviceReset();

 private:
  bool OpenWindow();
  void DestroyWindow();
  bool CreateTextures();
  void DestroyTextures();
  // Shows the visual page if it changed or the window needs it; true if it
  // drew.
  bool Show();
  void DrawChange(const Screen::Page& page, const PixelRect& changed);
  void SetFullscreen(bool full);
  void DrawMark(const PixelRect& area);
  void RememberWindowSize();

  const SdlClock& clock_;
  WindowSettings& settings_;
  int openedWidth_ = 0, openedHeight_ = 0;  // the window's size when it opened
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  // SDL's software renderer draws into the window's own pixels, which keep
  // what was drawn from one showing to the next; other renderers' may not.
  bool keepsPicture_ = false;
  SDL_Texture* picture_ = nullptr;  // the visual page at the window's size
  SDL_Texture* mark_ = nullptr;     // markText_ at markScale_, for a picture markRoom_ wide
  std::string markText_;
  MarkCorner markCorner_ = MarkCorner::TopLeft;
  int markScale_ = 0, markRoom_ = 0;
  int markWidth_ = 0, markHeight_ = 0;
  NoteInBackground screenshot_;
  std::function<void()> displayGone_;
  PictureScaler scaler_;
  int64_t refreshMicros_ = 16667;
  int64_t nextShow_ = 0;
  int64_t showMicros_ = 0;  // how long showing has taken of late
  const Screen* screen_ = nullptr;
  bool showWanted_ = false;
  bool redrawWanted_ = true;
  bool pageLoaded_ = false;
  Screen::Page shown_{};  // what picture_ shows
};

}  // namespace wellenfloh
