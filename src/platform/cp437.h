#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wellenfloh {

// The game's texts are written here as UTF-8 and stored as code page 437, the
// character set of the PC's text mode and of the graphics font.

// The code page 437 byte of one Unicode character, or 0 if it has none.
constexpr unsigned char Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  constexpr char32_t kUpper[] = {
      U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì',
      U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü'};
  for (size_t i = 0; i < sizeof kUpper / sizeof kUpper[0]; ++i) {
    if (kUpper[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  if (c == U'ß') return 0xE1;
  return 0;
}

template <size_t N>
struct Cp437Text {
  char Bytes[N]{};
  size_t Length = 0;
  constexpr operator std::string_view() const { return {Bytes, Length}; }
};

// Converts a UTF-8 literal at compile time; a character without a code page
// 437 form does not compile.
template <size_t N>
consteval Cp437Text<N> Cp437(const char (&utf8)[N]) {
  Cp437Text<N> out;
  for (size_t i = 0; i + 1 < N;) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
      i += 1;
    } else if ((b & 0xE0) == 0xC0 && i + 2 < N) {
      c = ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
      i += 2;
    } else {
      throw "text has a character outside code page 437";
    }
    const unsigned char cp = Cp437FromUnicode(c);
    if (cp == 0 && c != 0) throw "text has a character outside code page 437";
    out.Bytes[out.Length++] = static_cast<char>(cp);
  }
  return out;
}

// For the console: code page 437 bytes as UTF-8 ("?" for bytes the game
// never prints).
std::string Utf8FromCp437(std::string_view text);

// For key scripts: UTF-8 to code page 437; false when a character has no form.
bool Cp437FromUtf8(std::string_view utf8, std::string& out);

}  // namespace wellenfloh
