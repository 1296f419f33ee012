#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

constexpr unsigned long kTimerSlackNanos = 1000;
// The game's threads run for a fraction of a millisecond at a time.
constexpr uint64_t kSliceNanos = 500000;

// The kernel's struct sched_attr, in its first version.
struct SchedAttr {
  uint32_t Size;
  uint32_t Policy;
  uint64_t Flags;
  int32_t Nice;
  uint32_t Priority;
  uint64_t Runtime, Deadline, Period;
};

// Linux (6.12 and later) takes a normal thread's runtime as the slice it
// wants: a thread with a short one is let in sooner when it wakes, ahead of
// the long slices of a build or a number cruncher. It is no higher
// priority, and needs no right; an older kernel ignores it, and a system
// without the call goes without. The threads made later (the sound
// card's) have the same; the nice value stays as it is.
void AskForShortSlices() {
#ifdef SYS_sched_setattr
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (errno != 0) return;
  SchedAttr attr{};
  attr.Size = sizeof attr;
  attr.Policy = SCHED_OTHER;
  attr.Nice = nice;
  attr.Runtime = kSliceNanos;
  syscall(SYS_sched_setattr, 0, &attr, 0);
#endif
}

}  // namespace

void TakeEndRequests(void (*note)(int)) {
  struct sigaction action {};
  action.sa_handler = note;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // The terminal it was started from closing ends it as a closed window does.
  sigaction(SIGHUP, &action, nullptr);
}

void WakeOnTime() {
  prctl(PR_SET_TIMERSLACK, kTimerSlackNanos);
  AskForShortSlices();
}

}  // namespace wellenfloh
