/*
 * Holds the pointer to the current machine; CurrentMachine needs a live MachineScope.
 */
#include "pc/machine.h"

#include <cstdio>

namespace wellenfloh {
namespace {
Machine* current = nullptr;
}  // namespace

Machine::Machine(Backend& backend, uint32_t heapBytes)
    : Platform(backend), Memory(heapBytes), Console([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
      }) {}

Machine& CurrentMachine() { return *current; }

// Scopes nest: each remembers the machine before it and restores it when destroyed.
MachineScope::MachineScope(Machine& machine) : previous_(current) { current = &machine; }

MachineScope::~MachineScope() { current = previous_; }

}  // namespace wellenfloh
