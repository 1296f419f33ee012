#include "machines/text_screen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pc/colors.h"
#include "pc/cp437.h"
#include "pc/font.h"

namespace wellenfloh {
namespace {

constexpr int kCell = 8;
// The text mode cursor: the two lowest lines of a cell.
constexpr int kCursorTop = 6;

// Code page 437 codes of the text; what it has no form of shows as "?".
std::vector<uint8_t> Codes(std::string_view utf8) {
  std::vector<uint8_t> codes;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    const uint8_t code = Cp437FromUnicode(c);
    codes.push_back(code != 0 || c == 0 ? code : '?');
  }
  return codes;
}

void DrawCell(Screen::Page& page, int column, int row, uint8_t code) {
  for (int y = 0; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) {
      if ((kFont8x8[code][y] & (0x80 >> x)) != 0) page[row * kCell + y][column * kCell + x] = LightGray;
    }
  }
}

}  // namespace

Screen::Page TextScreen(std::string_view utf8) {
  // The characters on the screen, row by row; the last row is the cursor's.
  std::vector<std::vector<uint8_t>> lines(1);
  for (uint8_t code : Codes(utf8)) {
    if (code == '\n') {
      lines.emplace_back();
    } else if (code == '\r') {
      lines.back().clear();
    } else {
      if (lines.back().size() == kTextColumns) lines.emplace_back();
      lines.back().push_back(code);
    }
  }
  const size_t first = lines.size() > kTextRows ? lines.size() - kTextRows : 0;
  Screen::Page page{};
  for (size_t row = first; row < lines.size(); ++row) {
    for (size_t column = 0; column < lines[row].size(); ++column) {
      DrawCell(page, static_cast<int>(column), static_cast<int>(row - first), lines[row][column]);
    }
  }
  const int cursorRow = static_cast<int>(lines.size() - 1 - first);
  const int cursorColumn = std::min<int>(static_cast<int>(lines.back().size()), kTextColumns - 1);
  for (int y = kCursorTop; y < kCell; ++y) {
    for (int x = 0; x < kCell; ++x) page[cursorRow * kCell + y][cursorColumn * kCell + x] = LightGray;
  }
  return page;
}

}  // namespace wellenfloh
