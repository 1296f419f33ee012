#include <sys/prctl.h>

#include <csignal>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

constexpr unsigned long kTimerSlackNanos = 1000;

}  // namespace

void TakeEndRequests(void (*note)(int)) {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void WakeOnTime() { prctl(PR_SET_TIMERSLACK, kTimerSlackNanos); }

}  // namespace wellenfloh
