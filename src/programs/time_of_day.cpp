/*
 * Checks a fixed-width clock text and converts it; refused text leaves micros untouched.
 */
#include "programs/time_of_day.h"

#include <cctype>

namespace wellenfloh {

bool ParseClock(const std::string& text, int64_t& micros) {
  // HH:MM:SS.cc
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  for (size_t i : {0, 1, 3, 4, 6, 7, 9, 10}) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  auto two = [&](size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
  const int h = two(0), m = two(3), s = two(6), cs = two(9);
  if (h > 23 || m > 59 || s > 59) return false;
  // 01:02:03.04 is 3723 seconds and 4 hundredths, so 3723040000; int64_t keeps that from
  // overflowing int.
  micros = ((int64_t{h} * 60 + m) * 60 + s) * 1000000 + int64_t{cs} * 10000;
  return true;
}

}  // namespace wellenfloh
