#pragma once

#include <cstddef>
#include <string>

namespace wellenfloh {

// The SHA-256 of bytes as 64 lowercase hex digits: the name a recording is
// known by wherever it travels (a proven score, the board), since anyone can
// compute it from the file alone.
std::string Sha256Hex(const void* bytes, size_t size);

}  // namespace wellenfloh
