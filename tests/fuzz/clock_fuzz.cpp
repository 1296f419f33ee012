// Fuzz target: any bytes as the clock option, HH:MM:SS.cc (the sim's --clock
// and the window's WELLENFLOH_CLOCK).
//
// A clock that is taken is a time of day, and written the same way it reads
// as the text it came from.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "programs/time_of_day.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wellenfloh;
  const std::string text(reinterpret_cast<const char*>(data), size);
  int64_t micros = -1;
  if (!ParseClock(text, micros)) return 0;
  if (micros < 0 || micros >= 86400LL * 1000000) {
    std::fprintf(stderr, "clock fuzz: \"%s\" read as %lld us\n", text.c_str(),
                 static_cast<long long>(micros));
    std::abort();
  }
  const int64_t cs = micros / 10000;
  char again[16];
  std::snprintf(again, sizeof again, "%02lld:%02lld:%02lld.%02lld",
                static_cast<long long>(cs / 360000), static_cast<long long>(cs / 6000 % 60),
                static_cast<long long>(cs / 100 % 60), static_cast<long long>(cs % 100));
  if (text != again) {
    std::fprintf(stderr, "clock fuzz: \"%s\" reads as %s\n", text.c_str(), again);
    std::abort();
  }
  return 0;
}
