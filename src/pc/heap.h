#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace wellenfloh {

// The run-time's heap: one arena of the size the system grants the program,
// first-fit, with blocks of exactly the size asked for. As in the original
// run-time the caller gives the size back when it releases a block.
class Heap {
 public:
  explicit Heap(uint32_t capacity);

  // nullptr when no free block is large enough.
  uint8_t* TryAllocate(uint16_t size);
  // false when block and size do not describe a block that was handed out.
  bool Release(uint8_t* block, uint16_t size);

  // All free space added up, not the largest free block.
  uint32_t FreeTotal() const { return freeTotal_; }
  uint32_t Capacity() const { return static_cast<uint32_t>(arena_.size()); }

 private:
  std::vector<uint8_t> arena_;
  std::map<uint32_t, uint32_t> free_;  // offset -> length
  std::map<uint32_t, uint32_t> used_;  // offset -> length
  uint32_t freeTotal_;
};

}  // namespace wellenfloh
