#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "pc/backend.h"
#include "pc/heap.h"
#include "pc/keyboard.h"
#include "pc/screen.h"

namespace wellenfloh {

// Everything the PC gives the program: screen and graphics card state, heap,
// keyboard buffer, speaker, random generator and console, over one backend.
// Exactly one machine is current while a program runs; the services and the
// graphics library work on it.
struct Machine {
  // "The system grants" this much heap when no other capacity is asked for:
  // enough for the sprites, the graphics driver and every save-under box.
  static constexpr uint32_t kDefaultHeapBytes = 262144;

  explicit Machine(Backend& backend, uint32_t heapBytes = kDefaultHeapBytes);

  Backend& Platform;
  Heap Memory;
  KeyboardBuffer Keyboard;
  Screen Display;

  bool GraphicsOpen = false;
  int16_t FillColor = White;
  int16_t DrawColor = White;
  int16_t TextSize = 1;

  uint16_t SpeakerHz = 0;
  uint32_t RandSeed = 0;

  // Console text, already UTF-8. Prints to stdout unless a runner redirects it.
  std::function<void(std::string_view)> Console;
};

Machine& CurrentMachine();

// Makes a machine current for its lifetime.
class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

// Thrown to end the program from anywhere with its exit code; the entry
// catches it, so a whole run fits in one process.
struct ProgramEnd {
  int Code;
};

}  // namespace wellenfloh
