#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

// Xlib ends the process from inside any call when the connection to the X
// server breaks, with exit code 1, and with the audio thread and the
// program's state halfway. The server going away is the desktop ending the
// session: the program ends at once, as a closed window ends it, with
// code 0 and what it printed flushed.
[[noreturn]] int EndWithTheXServer(void* /*display*/) {
  std::fflush(stdout);
  static constexpr char kLine[] = "wellenfloh: the display is gone\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  ::_exit(0);
}

}  // namespace

// SDL loads Xlib itself, so its handler is set through the library SDL
// loaded, if it loaded one.
void EndWhenTheDisplayGoes(const char* driver) {
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    set(EndWithTheXServer);
  }
  ::dlclose(xlib);
}

}  // namespace wellenfloh
