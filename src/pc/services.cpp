/*
 * Runs the game's PC calls on the current machine, so a MachineScope must be active first. Before
 * a wait the screen goes to the backend, which then feeds new keystrokes through a sink into the
 * machine's buffer. Clock readings add the time of day at the start to the backend's running time.
 * Fatal errors print a line, then leave by exception.
 */
#include "pc/services.h"

#include <cstdio>

#include "pc/cp437.h"
#include "pc/machine.h"

namespace wellenfloh {
namespace {

constexpr int64_t kTickNumerator = 1193182;              // timer input clock, Hz
constexpr int64_t kTickDenominator = 65536LL * 1000000;  // one tick per 65536 clocks, in us
constexpr int64_t kMicrosPerDay = 86400LL * 1000000;

Backend& Platform() { return CurrentMachine().Platform; }

KeystrokeSink KeyboardSink() {
  return [](Keystroke key) { CurrentMachine().Keyboard.Push(key); };
}

void TellKeysWaiting() { Platform().KeysWaiting(CurrentMachine().Keyboard.HasCharacter()); }

// Before every wait and poll.
void Present() {
  Platform().Present(CurrentMachine().Display);
  TellKeysWaiting();
}

int64_t TimeSinceMidnightAtStart(int64_t micros) {
  return Platform().StartTimeOfDayMicros() + micros;
}

// Ticks counted from the midnight before the program started.
int64_t TickIndex(int64_t micros) {
  // Multiplying first keeps the fraction; the product fits 64 bits for about 89 days.
  return TimeSinceMidnightAtStart(micros) * kTickNumerator / kTickDenominator;
}

}  // namespace

// Below 19 Hz, 0 included, the current tone sounds on; NoSound ends it.
void Sound(uint16_t hz) {
  if (hz < 19) return;
  Machine& m = CurrentMachine();
  if (m.SpeakerHz == hz) return;
  m.SpeakerHz = hz;
  Platform().SetSpeaker(hz);
}

void NoSound() {
  Machine& m = CurrentMachine();
  if (m.SpeakerHz == 0) return;
  m.SpeakerHz = 0;
  Platform().SetSpeaker(0);
}

void Delay(uint16_t ms) {
  Present();
  Platform().WaitUntil(Platform().NowMicros() + int64_t{ms} * 1000, KeyboardSink());
}

bool KeyPressed() {
  Present();
  Platform().PollKeystrokes(KeyboardSink());
  return CurrentMachine().Keyboard.HasCharacter();
}

uint8_t ReadKey() {
  KeyboardBuffer& keyboard = CurrentMachine().Keyboard;
  // A key already buffered or just polled returns without presenting the screen.
  TellKeysWaiting();
  Platform().PollKeystrokes(KeyboardSink());
  while (!keyboard.HasCharacter()) {
    Present();
    Platform().WaitForKeystroke(KeyboardSink());
  }
  return keyboard.TakeCharacter();
}

// A day holds about 1573042.7 ticks, so the count restarts some 0.15 s before midnight.
int32_t ReadTickCount() {
  return static_cast<int32_t>(TickIndex(Platform().NowMicros()) % kTicksPerDay);
}

void IdleUntilNextTick() {
  Present();
  // The boundary is rounded up, or the wait could end one tick early: tick 1 begins at 54925.4 us,
  // so it waits until 54926.
  const int64_t next = TickIndex(Platform().NowMicros()) + 1;
  // First microsecond at which the tick index has reached next.
  const int64_t boundary = (next * kTickDenominator + kTickNumerator - 1) / kTickNumerator;
  Platform().WaitUntil(boundary - Platform().StartTimeOfDayMicros(), KeyboardSink());
}

int16_t Random(int16_t n) {
  Machine& m = CurrentMachine();
  m.RandSeed = m.RandSeed * 1103515245u + 12345u;
  // The seed has already advanced, so a call with n <= 0 still uses up one step.
  if (n <= 0) return 0;
  // Scales the seed as a fraction of 2^32: 0x80000000 with n = 6 gives 3.
  return static_cast<int16_t>((uint64_t{m.RandSeed} * static_cast<uint64_t>(n)) >> 32);
}

void Randomize() {
  const int64_t now = TimeSinceMidnightAtStart(Platform().NowMicros()) % kMicrosPerDay;
  const auto hundredths = static_cast<uint32_t>(now / 10000);
  const uint32_t hour = hundredths / 360000, minute = hundredths / 6000 % 60;
  const uint32_t second = hundredths / 100 % 60, hundredth = hundredths % 100;
  // One byte per field: 13:45:30.25 gives 0x0D2D1E19.
  CurrentMachine().RandSeed = hour << 24 | minute << 16 | second << 8 | hundredth;
}

void WriteText(std::string_view text) { CurrentMachine().Console(Utf8FromCp437(text)); }

void WriteLine(std::string_view text) {
  WriteText(text);
  CurrentMachine().Console("\n");
}

ImageBlock Allocate(uint16_t size) {
  uint8_t* bytes = CurrentMachine().Memory.TryAllocate(size);
  // RunError throws, so a null block never reaches the caller.
  if (bytes == nullptr) RunError(kRunErrorHeapOverflow);
  return {bytes, size};
}

void Release(ImageBlock block, uint16_t size) {
  if (!CurrentMachine().Memory.Release(block.Bytes, size)) RunError(kRunErrorInvalidPointer);
}

int32_t FreeMemory() { return static_cast<int32_t>(CurrentMachine().Memory.FreeTotal()); }

void EndProgram(int code) { throw ProgramEnd{code}; }

void RunError(uint8_t code) {
  char line[48];
  // The address is made from the code: 203 prints 0000:01CB.
  std::snprintf(line, sizeof line, "Runtime error %u at 0000:%04X.", unsigned{code},
                0x0100u + code);
  WriteLine(line);
  EndProgram(code);
}

}  // namespace wellenfloh
