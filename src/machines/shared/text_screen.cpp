/*
 * Turns console text into a grid of code page 437 characters and keeps a pixel page in step with
 * it. Write decodes the UTF-8 and hands each printable character to Put, which stores and draws
 * one cell; NewLine moves down or scrolls the grid and redraws it whole.
 */
#include "machines/shared/text_screen.h"

#include "pc/colors.h"
#include "pc/cp437.h"
#include "pc/font.h"

namespace wellenfloh {

TextScreen::TextScreen() {
  for (auto& row : cells_) row.fill(' ');
}

void TextScreen::Write(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextUtf8(utf8, i);
    if (c == U'\n') {
      NewLine();
    } else if (c == U'\r') {
      column_ = 0;
    } else {
      const uint8_t cp437 = c == kNotUtf8 ? uint8_t{'?'} : Cp437FromUnicode(c);
      Put(cp437 == 0 ? uint8_t{'?'} : cp437);
    }
  }
}

void TextScreen::Put(uint8_t cp437) {
  // The wrap waits for the next character: after the 80th the column stands at 80, so a newline
  // then moves down one row, not two, and a full bottom row does not scroll yet.
  if (column_ == kColumns) NewLine();
  cells_[row_][column_] = cp437;
  DrawCell(row_, column_);
  ++column_;
}

void TextScreen::NewLine() {
  column_ = 0;
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  for (int r = 1; r < kRows; ++r) cells_[r - 1] = cells_[r];
  cells_[kRows - 1].fill(' ');
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) DrawCell(r, c);
  }
}

void TextScreen::DrawCell(int row, int column) {
  const unsigned char* glyph = kFont8x8[cells_[row][column]];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      page_[row * 8 + y][column * 8 + x] = (glyph[y] & (0x80 >> x)) != 0 ? LightGray : Black;
    }
  }
}

Screen::Page TextScreen::PageWithCursor() const {
  constexpr int kCursorTop = 6;
  Screen::Page page = page_;
  const int column = column_ < kColumns ? column_ : kColumns - 1;
  for (int y = kCursorTop; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) page[row_ * 8 + y][column * 8 + x] = LightGray;
  }
  return page;
}

std::string TextScreen::Text() const {
  std::string text;
  for (const auto& row : cells_) {
    std::string_view line(reinterpret_cast<const char*>(row.data()), row.size());
    // In a blank row find_last_not_of gives npos, and npos + 1 wraps round to 0, which leaves an
    // empty line.
    line = line.substr(0, line.find_last_not_of(' ') + 1);
    text += Utf8FromCp437(line);
    text += '\n';
  }
  return text;
}

void TextScreen::WriteAt(int row, int column, std::string_view utf8) {
  const int cursorRow = row_, cursorColumn = column_;
  row_ = row;
  column_ = column;
  Write(utf8);
  row_ = cursorRow;
  column_ = cursorColumn;
}

}  // namespace wellenfloh
