/*
 * Hands out pieces of one arena, with all bookkeeping in two maps outside it. Every byte belongs
 * to one entry of either free_ or used_, and freeTotal_ follows each move between them.
 */
#include "pc/heap.h"

namespace wellenfloh {

Heap::Heap(uint32_t capacity) : arena_(capacity), freeTotal_(capacity) {
  if (capacity > 0) free_[0] = capacity;
}

uint8_t* Heap::TryAllocate(uint16_t size) {
  // A block of 0 bytes still needs an address of its own; it takes one byte.
  const uint32_t length = size == 0 ? 1 : size;
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    // The map is ordered by offset, so the lowest block that fits is taken.
    if (it->second < length) continue;
    const uint32_t offset = it->first;
    const uint32_t rest = it->second - length;
    free_.erase(it);
    if (rest > 0) free_[offset + length] = rest;
    used_[offset] = length;
    freeTotal_ -= length;
    return arena_.data() + offset;
  }
  return nullptr;
}

bool Heap::Release(uint8_t* block, uint16_t size) {
  if (block < arena_.data() || block >= arena_.data() + arena_.size()) return false;
  const auto offset = static_cast<uint32_t>(block - arena_.data());
  const uint32_t length = size == 0 ? 1 : size;
  auto used = used_.find(offset);
  // A second release, or one with another size, is refused before anything changes.
  if (used == used_.end() || used->second != length) return false;
  used_.erase(used);
  freeTotal_ += length;

  auto [it, inserted] = free_.emplace(offset, length);
  auto next = std::next(it);
  if (next != free_.end() && it->first + it->second == next->first) {
    it->second += next->second;
    free_.erase(next);
  }
  // The following block was joined first, so this can merge three neighbours into one.
  if (it != free_.begin()) {
    auto prev = std::prev(it);
    if (prev->first + prev->second == it->first) {
      prev->second += it->second;
      free_.erase(it);
    }
  }
  return true;
}

}  // namespace wellenfloh
