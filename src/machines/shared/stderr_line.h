#pragma once

#include <cstdio>
#include <string>

namespace wellenfloh {

// One line on stderr, after the name of the program it comes from. Without
// printf, whose formatting would weigh on what the page loads.
inline void SayOnStderr(const char* program, const std::string& line) {
  std::fputs((std::string(program) + ": " + line + "\n").c_str(), stderr);
}

}  // namespace wellenfloh
