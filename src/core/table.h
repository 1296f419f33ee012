#pragma once

#include <cassert>
#include <cstdint>

namespace wellenfloh {

// A fixed table whose entries are numbered from 1, as the game's tables are;
// the live count is kept beside it by its owner.
template <typename Entry, int16_t Capacity>
struct Table {
  Entry Entries[Capacity];

  Entry& operator[](int16_t n) {
    assert(n >= 1 && n <= Capacity);
    return Entries[n - 1];
  }
  const Entry& operator[](int16_t n) const {
    assert(n >= 1 && n <= Capacity);
    return Entries[n - 1];
  }
};

// Removes entry n of the count live ones: the later entries move down one
// place and keep their order.
template <typename Entry, int16_t Capacity>
void RemoveEntry(Table<Entry, Capacity>& table, int16_t& count, int16_t n) {
  for (int16_t k = n; k < count; ++k) table[k] = table[k + 1];
  --count;
}

}  // namespace wellenfloh
