#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace wellenfloh {

// text with its control bytes written as \xNN: what a command line or a file
// holds reaches the terminal as text, never as its commands.
inline std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      out += c;
    } else {
      out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
    }
  }
  return out;
}

// One line on stderr, after the name of the program it comes from, its
// control bytes made printable. Without printf, whose formatting would weigh
// on what the page loads.
inline void SayOnStderr(const char* program, const std::string& line) {
  std::fputs((std::string(program) + ": " + Printable(line) + "\n").c_str(), stderr);
}

}  // namespace wellenfloh
