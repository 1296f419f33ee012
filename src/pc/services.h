#pragma once

#include <cstdint>
#include <string_view>

#include "pc/image_block.h"

namespace wellenfloh {

// The PC services the game calls besides graphics: speaker, waits, keyboard,
// the BIOS clock, the random generator, console text, the heap and the end of
// the program.

void Sound(uint16_t hz);
void NoSound();
void Delay(uint16_t ms);

bool KeyPressed();
uint8_t ReadKey();

// The BIOS tick count: timer ticks since midnight at 1193182 / 65536 Hz,
// restarting from 0 after 1573040 ticks.
constexpr int32_t kTicksPerDay = 1573040;
int32_t ReadTickCount();
// Lets the machine rest until the tick count next changes.
void IdleUntilNextTick();

// random(n): uniform in 0 .. n - 1.
int16_t Random(int16_t n);
// Seeds the generator from the time of day.
void Randomize();

// Console text at the cursor, in code page 437.
void WriteText(std::string_view text);
void WriteLine(std::string_view text = {});

// Heap blocks of exactly size bytes; an allocation that cannot be met is the
// run-time's fatal error 203.
ImageBlock Allocate(uint16_t size);
void Release(ImageBlock block, uint16_t size);
int32_t FreeMemory();

[[noreturn]] void EndProgram(int code);

// The run-time's fatal error report: "Runtime error N at ssss:oooo." and
// exit code N.
constexpr uint8_t kRunErrorDiskRead = 100;
constexpr uint8_t kRunErrorHeapOverflow = 203;
constexpr uint8_t kRunErrorInvalidPointer = 204;
[[noreturn]] void RunError(uint8_t code);

}  // namespace wellenfloh
