#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machines/recording/link_format.h"

namespace wellenfloh {

// The link to the page at base (any fragment of it left off) that plays
// recording; false, with why in error, if it would be longer than
// kLongestLink.
bool MakeRecordingLink(const std::string& base, const std::vector<uint8_t>& recording,
                       std::string& link, std::string& error);

}  // namespace wellenfloh
