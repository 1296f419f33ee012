#pragma once

#include <cstddef>
#include <cstdint>

namespace wellenfloh {

// The game's files, carried in the program itself where the system
// underneath has none (the browser): the build writes their bytes into the
// program, and DOS file access finds them by name there.
struct CarriedFile {
  const char* Name;
  const uint8_t* Bytes;
  size_t Size;
};

extern const CarriedFile kCarriedFiles[];
extern const size_t kCarriedFileCount;

}  // namespace wellenfloh
