// Presses a key in the game's window through XTest, as a keyboard would,
// and watches a rectangle of the page in the window until it changes: the
// first picture that shows what the key did. Again and again, at random
// moments of the frame, each time once the last effect has been seen.
//
//   wellenfloh-key-to-picture WINDOW COUNT KEYSYM[,KEYSYM...] X1 Y1 X2 Y2
//
// The keys are pressed in turn, one a press. The rectangle is given in page
// pixels (640 x 200, both corners included); the page is shown in the
// window at 4:3, centred. Prints one line a press: the system's monotonic
// clock in microseconds when the key went down and when the change was
// seen, or "-" when none was seen within a second. Stops early when the
// window goes.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool windowGone = false;
int NoteError(Display*, XErrorEvent*) {
  windowGone = true;
  return 0;
}

struct Area {
  int X, Y, W, H;
};

// The window's pixels of page rectangle (x1, y1)-(x2, y2), as the window's
// letterbox places the page.
Area WindowArea(Display* display, Window window, int x1, int y1, int x2, int y2) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const int w = attributes.width, h = attributes.height;
  const int pictureW = std::min(w, h * 4 / 3), pictureH = pictureW * 3 / 4;
  const int left = (w - pictureW) / 2, top = (h - pictureH) / 2;
  const auto atX = [&](int x) { return left + x * pictureW / 640; };
  const auto atY = [&](int y) { return top + y * pictureH / 200; };
  return {atX(x1), atY(y1), std::max(1, atX(x2 + 1) - atX(x1)), std::max(1, atY(y2 + 1) - atY(y1))};
}

// The area's pixels, or nothing once the window has gone.
std::vector<unsigned long> Pixels(Display* display, Window window, const Area& area) {
  XImage* image = XGetImage(display, window, area.X, area.Y, area.W, area.H, AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<unsigned long> pixels;
  pixels.reserve(static_cast<size_t>(area.W) * area.H);
  for (int y = 0; y < area.H; ++y)
    for (int x = 0; x < area.W; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: wellenfloh-key-to-picture WINDOW COUNT KEYSYM[,KEYSYM...] X1 Y1 X2 Y2\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const int count = std::atoi(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "wellenfloh-key-to-picture: no display\n");
    return 1;
  }
  XSetErrorHandler(NoteError);
  std::vector<KeyCode> keys;
  std::stringstream names(argv[3]);
  for (std::string name; std::getline(names, name, ',');) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      std::fprintf(stderr, "wellenfloh-key-to-picture: no key for %s\n", name.c_str());
      return 2;
    }
    keys.push_back(code);
  }
  const Area area = WindowArea(display, window, std::atoi(argv[4]), std::atoi(argv[5]),
                               std::atoi(argv[6]), std::atoi(argv[7]));
  std::mt19937 random(std::random_device{}());
  // Some frames apart, so that each press lands at a fresh moment of the
  // frame and the one before has been acted on (within two frames).
  std::uniform_int_distribution<int> pauseMs(450, 800);
  for (int n = 0; n < count && !windowGone; ++n) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    const std::vector<unsigned long> before = Pixels(display, window, area);
    if (before.empty() || windowGone) break;
    const KeyCode key = keys[n % keys.size()];
    const long long pressed = MonotonicMicros();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XSync(display, False);
    long long seen = 0, released = 0;
    while (seen == 0 && MonotonicMicros() - pressed < 1000000 && !windowGone) {
      // Let go after a while, well before the keyboard would repeat.
      if (released == 0 && MonotonicMicros() - pressed > 50000) {
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        released = MonotonicMicros();
      }
      const std::vector<unsigned long> now = Pixels(display, window, area);
      if (now.empty()) break;
      if (now != before) seen = MonotonicMicros();
    }
    if (released == 0) XTestFakeKeyEvent(display, key, False, CurrentTime);
    XSync(display, False);
    if (windowGone) break;
    if (seen != 0) {
      std::printf("%lld %lld\n", pressed, seen);
    } else {
      std::printf("%lld -\n", pressed);
    }
    std::fflush(stdout);
  }
  XCloseDisplay(display);
  return 0;
}
