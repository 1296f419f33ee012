#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machines/picture_scaler.h"
#include "pc/screen.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;
struct SDL_WindowEvent;

namespace wellenfloh {

class SdlClock;

// The graphics screen as a window: the visual page at 4:3, as large as the
// window allows, on black. The picture is shown only in the waits, and only
// while there is time for it, so that drawing it never stands between two
// changes of the speaker. The machine's own marks lie over the picture's
// top left corner, on the window, never on the page.
class SdlWindow {
 public:
  explicit SdlWindow(const SdlClock& clock);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window, with a line on stderr if there is none to be had.
  bool Open();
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
  // While the machine is paused its clock stands still: shows what changed
  // at once.
  void ShowWhilePaused();

  // The machine's mark over the picture; empty for none.
  void SetMark(std::string_view utf8);

  void ToggleFullscreen();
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
  void DrawMark(const PixelRect& area);

  const SdlClock& clock_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;  // the visual page at the window's size
  SDL_Texture* mark_ = nullptr;     // markText_ at markScale_
  std::string markText_;
  int markScale_ = 0;
  int markWidth_ = 0, markHeight_ = 0;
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
