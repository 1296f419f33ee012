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
  constexpr char32_t kUpper[] = {U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê',
                                 U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å', U'É', U'æ',
                                 U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü'};
  for (size_t i = 0; i < sizeof kUpper / sizeof kUpper[0]; ++i) {
    if (kUpper[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  if (c == U'ß') return 0xE1;
  return 0;
}

// Stands for a byte sequence that is no UTF-8 character.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The character of UTF-8 text that starts at byte at, which moves past it:
// kNotUtf8, one byte on, for a broken sequence.
constexpr char32_t NextUtf8(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80             ? 1
                        : (lead & 0xE0) == 0xC0 ? 2
                        : (lead & 0xF0) == 0xE0 ? 3
                        : (lead & 0xF8) == 0xF0 ? 4
                                                : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return kNotUtf8;
  }
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return kNotUtf8;
    }
    c = c << 6 | (next & 0x3F);
  }
  at += length;
  return c;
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
  const std::string_view text(utf8, N - 1);
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, i);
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
