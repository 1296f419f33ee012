#pragma once

#include <optional>
#include <string>

namespace wellenfloh {

// The longest name a run is listed under, in code points.
inline constexpr int kLongestRunName = 16;

// The name a run is listed under, from what the uploader typed (UTF-8): in
// NFC, 1 to kLongestRunName code points of letters, marks, numbers,
// punctuation, symbols and plain spaces, no space at either end. Nothing if
// it is no such name (ill-formed UTF-8 included).
std::optional<std::string> RunName(const std::string& typed);

}  // namespace wellenfloh
