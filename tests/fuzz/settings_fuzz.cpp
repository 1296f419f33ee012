// Fuzz target: any bytes as the window machine's settings file.
//
// What is taken of a file must be in range, and the settings read back the
// same once written; a refused file must say why. The player's changes
// written into any file (its other lines kept) must then read as those
// changes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machines/desktop/settings.h"

namespace {

using namespace wellenfloh;

[[noreturn]] void Finding(const std::string& what, const std::string& text) {
  std::fprintf(stderr, "settings fuzz: %s in:\n%s\n", what.c_str(), text.c_str());
  std::abort();
}

bool WithinRange(const WindowSettings& s) {
  const bool automatic = s.WindowWidth == 0 && s.WindowHeight == 0;
  return s.VolumePercent >= 0 && s.VolumePercent <= 100 &&
         (automatic ||
          (s.WindowWidth >= kSmallestWindowWidth && s.WindowWidth <= kLargestWindowSide &&
           s.WindowHeight >= kSmallestWindowHeight && s.WindowHeight <= kLargestWindowSide));
}

// Settings the player could reach in play, picked by the input's first byte.
WindowSettings Changed(uint8_t pick) {
  WindowSettings s;
  s.Fullscreen = (pick & 1) != 0;
  s.Muted = (pick & 2) != 0;
  s.PauseOnFocusLoss = (pick & 4) != 0;
  s.VolumePercent = (pick >> 3) * 100 / 31;
  if (pick & 0x80)
    s.WindowWidth = kSmallestWindowWidth + pick, s.WindowHeight = kSmallestWindowHeight;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  WindowSettings read;
  std::vector<std::string> complaints;
  std::string error;
  const bool taken = ParseSettings(text, read, complaints, error);
  if (!taken && error.empty()) Finding("a refusal without a reason", text);
  if (taken && !WithinRange(read)) Finding("a value out of range", text);
  if (taken) {
    WindowSettings again{true, 1, 1, -1, true, false};
    if (!ParseSettings(FormatSettings(read), again, complaints, error) || !(again == read) ||
        !complaints.empty()) {
      Finding("written and read again, the settings differ", text);
    }
  }
  const WindowSettings end = Changed(size > 0 ? data[0] : 0);
  const std::string updated = UpdatedSettingsText(text, read, end);
  WindowSettings after;
  if (taken && updated.size() <= 4096 &&
      (!ParseSettings(updated, after, complaints, error) || !(after == end))) {
    Finding("the player's changes do not read back from the file", text);
  }
  return 0;
}
