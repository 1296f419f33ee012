#include "machines/sdl/sdl_window.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machines/shared/overlay_mark.h"
#include "machines/shared/saved_files.h"
#include "machines/desktop/quiet_stderr.h"
#include "machines/desktop/screenshot.h"
#include "machines/sdl/sdl_clock.h"
#include "machines/sdl/sdl_system.h"
#include "machines/desktop/user_dirs.h"

namespace wellenfloh {
namespace {

constexpr int kFirstWindowWidth = 1280, kFirstWindowHeight = 960;
constexpr int kTitleBarAllowance = 64;  // of the desktop's height, for the frame around the window
constexpr int kDefaultRefreshHz = 60;

// Time a wait must have left to show the picture in it: twice what showing
// has taken of late, within these bounds. Even where showing is slow, a
// frame's wait for its next tick has time for it, so the picture never
// stands still.
constexpr int64_t kShortestShowBudgetMicros = 2000;
constexpr int64_t kLongestShowBudgetMicros = 20000;

SDL_Rect ToSdl(const PixelRect& r) { return {r.X, r.Y, r.W, r.H}; }

// OpenGL drawn by the processor, as on an X server without a graphics card,
// costs many times what SDL's own software renderer does for a picture
// that changes a few times a second.
bool RendersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name =
      getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (name == nullptr) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (std::strstr(name, cpu) != nullptr) return true;
  }
  return false;
}

// SDL's stand-in drivers show nothing: they are a display only when asked
// for by name, never the fallback for a desktop that is not there.
bool IsStandInDriver(const char* name) {
  for (const char* standIn : {"offscreen", "dummy", "evdev"}) {
    if (name != nullptr && strcasecmp(name, standIn) == 0) return true;
  }
  return false;
}

bool DriverRequested(const char* name) {
  const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (wanted == nullptr) return false;
  // A comma-separated list of names.
  const size_t length = std::strlen(name);
  for (const char* at = wanted; *at != '\0';) {
    const char* end = std::strchr(at, ',');
    const size_t n = end != nullptr ? static_cast<size_t>(end - at) : std::strlen(at);
    if (n == length && strncasecmp(at, name, n) == 0) return true;
    if (end == nullptr) break;
    at = end + 1;
  }
  return false;
}

}  // namespace

SdlWindow::SdlWindow(const SdlClock& clock, WindowSettings& settings)
    : clock_(clock), settings_(settings) {}

SdlWindow::~SdlWindow() {
  Close();
  EndWhenTheDisplayGoes({});
}

bool SdlWindow::Open(bool quiet) {
  WindowClosing(false);
  if (window_ != nullptr) return true;
  EndWhenTheDisplayGoes([this] {
    screenshot_.Wait();
    if (displayGone_) displayGone_();
  });
  int started = 0;
  {
    const QuietStderr quietLibraries;
    started = SDL_InitSubSystem(SDL_INIT_VIDEO);
  }
  if (started != 0) {
    if (!quiet) std::fprintf(stderr, "wellenfloh: no display: %s\n", SDL_GetError());
    return false;
  }
  if (const char* driver = SDL_GetCurrentVideoDriver();
      IsStandInDriver(driver) && !DriverRequested(driver)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!quiet) {
      std::fprintf(stderr,
                   "wellenfloh: no display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)\n");
    }
    return false;
  }
  if (!OpenWindow()) {
    if (!quiet) std::fprintf(stderr, "wellenfloh: cannot open the window: %s\n", SDL_GetError());
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

bool SdlWindow::OpenWindow() {
  const bool remembered = settings_.WindowWidth > 0 && settings_.WindowHeight > 0;
  int width = remembered ? settings_.WindowWidth : kFirstWindowWidth;
  int height = remembered ? settings_.WindowHeight : kFirstWindowHeight;
  SDL_Rect desktop;
  if (SDL_GetDisplayUsableBounds(0, &desktop) == 0) {
    // A remembered size keeps its shape; the first window is 4:3.
    if (remembered) {
      width = std::clamp(width, kSmallestWindowWidth, std::max(desktop.w, kSmallestWindowWidth));
      height = std::clamp(height, kSmallestWindowHeight,
                          std::max(desktop.h - kTitleBarAllowance, kSmallestWindowHeight));
    } else if (const PixelRect fit = Letterbox(desktop.w, desktop.h - kTitleBarAllowance);
               fit.W < width) {
      width = std::max(fit.W, kSmallestWindowWidth);
      height = std::max(fit.H, kSmallestWindowHeight);
    }
  }
  window_ = SDL_CreateWindow("WELLENFLOH", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
  SDL_GetWindowSize(window_, &openedWidth_, &openedHeight_);
  if (GraphicsCardThere()) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr || RendersOnCpu(renderer_)) {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  SDL_RendererInfo info;
  keepsPicture_ = renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                  (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (renderer_ == nullptr || !CreateTextures()) return false;

  SDL_DisplayMode mode;
  const int refreshHz =
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
              mode.refresh_rate > 0
          ? mode.refresh_rate
          : kDefaultRefreshHz;
  refreshMicros_ = 1000000 / refreshHz;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  SDL_StartTextInput();
  // Made fullscreen as Alt+Enter does it, once the window is there: a
  // window created fullscreen keeps its own size where no window manager
  // looks after it, and SDL would draw for the whole screen into it.
  SetFullscreen(settings_.Fullscreen);
  return true;
}

bool SdlWindow::CreateTextures() {
  DestroyTextures();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelRect area = Letterbox(width, height);
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               std::max(area.W, 1), std::max(area.H, 1));
  if (picture_ == nullptr) return false;
  scaler_.Resize(std::max(area.W, 1), std::max(area.H, 1));
  pageLoaded_ = false;
  redrawWanted_ = true;
  return true;
}

void SdlWindow::DestroyTextures() {
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  if (mark_ != nullptr) SDL_DestroyTexture(mark_);
  picture_ = mark_ = nullptr;
}

void SdlWindow::DestroyWindow() {
  DestroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  screen_ = nullptr;
  showWanted_ = false;
}

void SdlWindow::Close() {
  screenshot_.Wait();
  if (window_ == nullptr) return;
  RememberWindowSize();
  SDL_StopTextInput();
  WindowClosing(true);
  DestroyWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::Present(const Screen& screen) {
  screen_ = &screen;
  showWanted_ = true;
}

bool SdlWindow::ShowPending() const {
  return window_ != nullptr && screen_ != nullptr && showWanted_;
}

void SdlWindow::ShowIfDue() {
  if (!ShowPending() || clock_.NowMicros() < nextShow_) return;
  showWanted_ = false;
  const int64_t start = clock_.NowMicros();
  // Remembers the longest showing of late, since a big change takes longer
  // than the small ones before it.
  if (Show()) showMicros_ = std::max(clock_.NowMicros() - start, showMicros_ - showMicros_ / 8);
}

void SdlWindow::ShowBeforeLongWait(int64_t waitMicros) {
  if (waitMicros > refreshMicros_ + ShowBudget())
    nextShow_ = std::min(nextShow_, clock_.NowMicros());
  ShowIfDue();
}

void SdlWindow::ShowWhilePaused() {
  if (!ShowPending()) return;
  showWanted_ = false;
  Show();
}

void SdlWindow::SetMark(std::string_view utf8, MarkCorner corner) {
  if (utf8 == markText_ && corner == markCorner_) return;
  markText_ = utf8;
  markCorner_ = corner;
  if (mark_ != nullptr) SDL_DestroyTexture(mark_);
  mark_ = nullptr;
  redrawWanted_ = showWanted_ = true;
}

void SdlWindow::DrawMark(const PixelRect& area) {
  if (markText_.empty()) return;
  const int scale = MarkScale(area.W);
  const int margin = MarkInset(scale);
  if (mark_ == nullptr || scale != markScale_ || area.W != markRoom_) {
    if (mark_ != nullptr) SDL_DestroyTexture(mark_);
    const MarkPicture picture = wellenfloh::DrawMark(markText_, scale, area.W - 2 * margin);
    mark_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                              picture.Width, picture.Height);
    if (mark_ == nullptr) return;
    SDL_UpdateTexture(mark_, nullptr, picture.Xrgb.data(),
                      picture.Width * static_cast<int>(sizeof(uint32_t)));
    markScale_ = scale;
    markRoom_ = area.W;
    markWidth_ = picture.Width;
    markHeight_ = picture.Height;
  }
  const int w = std::max(0, std::min(markWidth_, area.W - 2 * margin));
  const int h = std::max(0, std::min(markHeight_, area.H - 2 * margin));
  const int y = markCorner_ == MarkCorner::TopLeft ? area.Y + margin : area.Y + area.H - margin - h;
  const SDL_Rect target{area.X + margin, y, w, h};
  SDL_Rect source{0, 0, target.w, target.h};
  SDL_RenderCopy(renderer_, mark_, &source, &target);
}

int64_t SdlWindow::ShowBudget() const {
  return std::clamp(2 * showMicros_, kShortestShowBudgetMicros, kLongestShowBudgetMicros);
}

bool SdlWindow::Show() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelRect area = Letterbox(width, height);
  if ((area.W != scaler_.Width() || area.H != scaler_.Height()) && !CreateTextures()) return false;
  const Screen::Page& page = screen_->Visible();
  PixelRect changed{0, 0, kScreenWidth, kScreenHeight};
  const bool whole = redrawWanted_ || !pageLoaded_ || !keepsPicture_;
  if (pageLoaded_ && !FindChange(page, shown_, changed)) {
    if (!redrawWanted_) return false;
  } else {
    DrawChange(page, changed);
  }
  redrawWanted_ = false;
  if (whole) {
    if (area.W < width || area.H < height) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    const SDL_Rect target = ToSdl(area);
    SDL_RenderCopy(renderer_, picture_, nullptr, &target);
  } else {
    // The window's pixels still hold the picture shown before: only the
    // change is copied, a few rows of the 1280 x 960 a frame.
    const PixelRect reach = scaler_.Reach(changed);
    const SDL_Rect from = ToSdl(reach);
    const SDL_Rect to{area.X + reach.X, area.Y + reach.Y, reach.W, reach.H};
    SDL_RenderCopy(renderer_, picture_, &from, &to);
  }
  DrawMark(area);
  SDL_RenderPresent(renderer_);
  nextShow_ = clock_.NowMicros() + refreshMicros_;
  return true;
}

void SdlWindow::DrawChange(const Screen::Page& page, const PixelRect& changed) {
  const PixelRect reach = scaler_.Reach(changed);
  const SDL_Rect locked = ToSdl(reach);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, &locked, &pixels, &pitch) != 0) return;
  scaler_.Draw(page, reach, static_cast<uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(picture_);
  shown_ = page;
  pageLoaded_ = true;
}

void SdlWindow::ToggleFullscreen() {
  SetFullscreen((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0);
}

void SdlWindow::SetFullscreen(bool full) {
  if (full) RememberWindowSize();
  SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
  settings_.Fullscreen = full;
  redrawWanted_ = showWanted_ = true;
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      redrawWanted_ = showWanted_ = true;
      break;
  }
}

void SdlWindow::TakeScreenshot() {
  if (screen_ == nullptr || renderer_ == nullptr || screenshot_.Busy()) return;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const PixelRect area = Letterbox(width, height);
  PictureScaler scaler;
  scaler.Resize(std::max(area.W, 1), std::max(area.H, 1));
  screenshot_.Start([page = screen_->Visible(), scaler, when = LocalTimeNow()] {
    const std::string folder = PicturesDir(Missing::Make);
    std::string error;
    const std::optional<std::string> path = SaveScreenshot(
        folder, when, scaler.Width(), scaler.Height(), ScaledPictureRgb(page, scaler), error);
    const int failure = errno;
    if (path) {
      std::fprintf(stderr, "wellenfloh: screenshot %s\n", path->c_str());
    } else {
      std::fprintf(stderr, "wellenfloh: no screenshot in %s: %s\n", folder.c_str(), error.c_str());
    }
    return ScreenshotNote(path, failure);
  });
}

std::optional<std::string> SdlWindow::ScreenshotTaken() { return screenshot_.Done(); }

// The size the player gave the window, taken while it is a window: a
// window's size events come too late to tell what it was when fullscreen
// came or went.
void SdlWindow::RememberWindowSize() {
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width == openedWidth_ && height == openedHeight_) return;
  // A window manager may ignore the smallest size the window asks for; the
  // settings keep one they take.
  settings_.WindowWidth = std::clamp(width, kSmallestWindowWidth, kLargestWindowSide);
  settings_.WindowHeight = std::clamp(height, kSmallestWindowHeight, kLargestWindowSide);
}

void SdlWindow::DeviceReset() {
  // The textures are gone with the device; the next show makes new ones.
  DestroyTextures();
  scaler_.Resize(0, 0);
  showWanted_ = true;
}

}  // namespace wellenfloh
