// The window on SDL's stand-in drivers: no display, any size a window
// manager gives it, and the marks over its picture.

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "machines/sdl/sdl_platform.h"
#include "machines/sdl/sdl_stand_ins.h"
#include "machines/shared/overlay_mark.h"
#include "pc/colors.h"
#include "pc/machine.h"
#include "reliability/child_run.h"
#include "startup/startup.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::kBanner;
using test::PushWindowEvent;
using test::WithDrivers;

TEST(SdlDisplay, WithoutADisplayTheProgramEndsWithTheGraphicsLine) {
  test::TempDir dir;
  test::WritePlainSprites(dir);
  const auto run = test::RunInChild([] {
    return WithDrivers("no-such-display", "dummy", [] {
      WindowMachine window;
      Machine machine(window.Player);
      std::string console;
      machine.Console = [&](std::string_view text) { console += text; };
      return std::to_string(RunProgram(machine)) + "\n" + console;
    });
  });
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Report, "1\n" + kBanner + "BGI Error: Graphics not initialized (use InitGraph)\n");
}

// A window manager may give the window any size, its smallest-size hint
// ignored: the window shows the picture at that size, and the settings keep
// the nearest size they take, so that the next run reads them.
TEST(SdlDisplay, AnySizeTheWindowIsGivenIsShownAndRememberedWithinTheSettings) {
  struct Case {
    int Width, Height;
    const char* Remembered;
  };
  for (const Case c :
       {Case{100, 100, "320x240"}, Case{319, 600, "320x600"}, Case{20000, 300, "16384x300"}}) {
    const auto run = test::RunInChild([c] {
      return WithDrivers("dummy", "dummy", [c] {
        WindowMachine window;
        PlayerMachine& backend = window.Player;
        if (!backend.OpenDisplay()) return std::string("no display");
        Screen screen;
        backend.Present(screen);
        SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
        SDL_SetWindowMinimumSize(sdlWindow, 1, 1);
        SDL_SetWindowMaximumSize(sdlWindow, 30000, 30000);
        SDL_SetWindowSize(sdlWindow, c.Width, c.Height);
        PushWindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED);
        backend.PollKeystrokes([](Keystroke) {});
        backend.Present(screen);
        // Closing the end screen closes the window.
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        backend.AfterRun("", SdlPlatform::kAfterRun);
        const WindowSettings& s = window.Window.Settings();
        return std::to_string(s.WindowWidth) + "x" + std::to_string(s.WindowHeight);
      });
    });
    ASSERT_TRUE(run.Ended) << c.Width << "x" << c.Height;
    EXPECT_EQ(run.Report, c.Remembered) << c.Width << "x" << c.Height;
  }
}

// The mark lies over the window's picture, in its top left corner (the
// end screen's in its bottom left one): the page the game drew stays as it
// was, and around the mark the window shows it.
TEST(SdlDisplay, MarksAreDrawnOverThePictureNotOnThePage) {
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

}  // namespace
}  // namespace wellenfloh
