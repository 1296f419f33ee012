#include <windows.h>

#include "machines/sdl/sdl_system.h"

namespace wellenfloh {
namespace {

void (*noteEnd)(int) = nullptr;

// Ctrl+C, Ctrl+Break, the console closing, the user logging off or the
// system shutting down.
BOOL WINAPI NoteConsoleEvent(DWORD event) {
  noteEnd(static_cast<int>(event));
  return TRUE;
}

}  // namespace

void TakeEndRequests(void (*note)(int)) {
  noteEnd = note;
  SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
}

// The system's timer ticks every millisecond while the program runs, not
// every 15.6; the last stretch of a wait is spun in any case.
void WakeOnTime() { timeBeginPeriod(1); }

}  // namespace wellenfloh
