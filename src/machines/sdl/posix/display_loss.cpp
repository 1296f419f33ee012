#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <utility>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

std::function<void()> lastDuties;
volatile std::sig_atomic_t windowGone = 0;
volatile std::sig_atomic_t windowClosing = 0;

// Xlib ends the process from inside any call when the connection to the X
// server breaks, with exit code 1, and with the audio thread and the
// program's state halfway. The server going away is the desktop ending the
// session: the program ends at once, as a closed window ends it, with
// code 0, what it printed flushed, and what it must keep kept.
[[noreturn]] int EndWithTheXServer(void* /*display*/) {
  std::fflush(stdout);
  static constexpr char kLine[] = "wellenfloh: the display is gone\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  if (lastDuties) lastDuties();
  ::_exit(0);
}

// An error of the X protocol (Xlib's own handler ends the process with
// code 1) comes from a request on a window that is no more: one destroyed
// from outside (xdotool windowclose, a window manager's "kill"). The
// program ends as a closed window ends it, from its next wait.
// Once the program closes the window itself, SDL's own connection may still
// send to it (its audio thread's wake-ups, with no sound device): that is
// the closing, not news.
int EndWithTheWindow(void* /*display*/, void* /*error*/) {
  if (windowClosing != 0) return 0;
  if (windowGone == 0) {
    static constexpr char kLine[] = "wellenfloh: the window is gone\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  }
  windowGone = 1;
  return 0;
}

}  // namespace

// SDL loads Xlib itself, and keeps the handlers it finds when it starts
// (its own hand them on, and it puts them back when it ends): they are set
// through the same library, loaded here first where there is one.
void EndWhenTheDisplayGoes(std::function<void()> duties) {
  lastDuties = std::move(duties);
  static void* const xlib = ::dlopen("libX11.so.6", RTLD_LAZY);
  if (xlib == nullptr) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    set(EndWithTheXServer);
  }
  using ErrorHandler = int (*)(void*, void*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"))) {
    set(EndWithTheWindow);
  }
}

bool WindowGone() { return windowGone != 0; }

void WindowClosing(bool closing) { windowClosing = closing ? 1 : 0; }

}  // namespace wellenfloh
