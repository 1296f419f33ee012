// Fuzz target: any bytes as a key script of the sim (MS:KEY items).
//
// A script that is taken holds keystrokes a PC keyboard gives, each at a
// time the sim takes; a refused one must say which item is wrong.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "programs/sim_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wellenfloh;
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<HeadlessBackend::TimedKeystroke> keys;
  std::string error;
  const auto finding = [&](const char* what) {
    std::fprintf(stderr, "keyscript fuzz: %s in \"%s\" (%s)\n", what, script.c_str(),
                 error.c_str());
    std::abort();
  };
  if (!ParseKeyScript(script, keys, error)) {
    if (error.rfind("bad key script item \"", 0) != 0) finding("a refusal that names no item");
    return 0;
  }
  for (const HeadlessBackend::TimedKeystroke& key : keys) {
    if (key.Ms < 0 || key.Ms > kLatestSimMs) finding("a time out of range");
    // A character key has no scan code here; an extended key no character.
    const bool control = key.Key.Char < 0x20 || key.Key.Char == 0x7F;
    if (control && key.Key.Scan == 0) finding("a control character typed as text");
  }
  return 0;
}
