/*
 * Converts text between UTF-8 and code page 437 at run time, both ways through the one table in
 * Cp437FromUnicode.
 */
#include "pc/cp437.h"

#include <cstdint>

namespace wellenfloh {
namespace {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Searches the table backwards; 0xFF is far enough because its last character is ÿ, U+00FF. Byte
// 0x9B has no entry and gives "?".
char32_t UnicodeFromCp437(unsigned char b) {
  if (b < 0x80) return b;
  for (char32_t c = 0x80; c < 0x100; ++c) {
    if (Cp437FromUnicode(c) == b) return c;
  }
  return U'?';
}

}  // namespace

std::string Utf8FromCp437(std::string_view text) {
  std::string out;
  for (char ch : text) AppendUtf8(out, UnicodeFromCp437(static_cast<unsigned char>(ch)));
  return out;
}

bool Cp437FromUtf8(std::string_view utf8, std::string& out) {
  out.clear();
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    const unsigned char cp = Cp437FromUnicode(c);
    // 0 means "no form" except for the NUL character itself; broken UTF-8 ends here too.
    if (cp == 0 && c != 0) return false;
    out += static_cast<char>(cp);
  }
  return true;
}

}  // namespace wellenfloh
