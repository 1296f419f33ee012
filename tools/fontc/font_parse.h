// Reader for the text font format in assets/font/ and writer for the C++
// table the game links against. Kept apart from the command-line front end
// so the rules can be checked on small inputs.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace wellenfloh::fontc {

inline constexpr std::size_t kGlyphCount = 256;
inline constexpr std::size_t kGlyphRows = 8;
inline constexpr std::size_t kGlyphColumns = 8;

struct Font {
  // One byte per row, top row first; bit 7 is the leftmost pixel.
  std::array<std::array<unsigned char, kGlyphRows>, kGlyphCount> rows{};
  std::array<bool, kGlyphCount> defined{};
  std::array<std::string, kGlyphCount> names{};
};

// Thrown for any malformed input; what() reads "line N: ...".
class ParseError : public std::runtime_error {
 public:
  ParseError(int line, const std::string& message);
  int line() const noexcept { return line_; }

 private:
  int line_;
};

// Parses the whole text of a font file.
Font parseFont(std::string_view text);

// Renders the font as a C++ translation unit defining
// wellenfloh::kFont8x8[256][8]. sourceName only goes into the banner.
std::string emitCpp(const Font& font, std::string_view sourceName);

}  // namespace wellenfloh::fontc
