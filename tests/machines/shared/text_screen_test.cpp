#include "machines/shared/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/colors.h"
#include "pc/font.h"

namespace wellenfloh {
namespace {

// The first rows of the screen's text, as many as given.
std::string FirstRows(const TextScreen& screen, int rows) {
  const std::string text = screen.Text();
  size_t at = 0;
  for (int r = 0; r < rows; ++r) at = text.find('\n', at) + 1;
  return text.substr(0, at);
}

// Whether the cell at row, column shows glyph c of the font.
bool CellShows(const TextScreen& screen, int row, int column, unsigned char c) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (kFont8x8[c][y] & (0x80 >> x)) != 0;
      if (screen.Page()[row * 8 + y][column * 8 + x] != (lit ? LightGray : Black)) return false;
    }
  }
  return true;
}

TEST(TextScreen, TakesLinesAsATerminalDoesInTheFont) {
  TextScreen screen;
  screen.Write("\nKNOPFWERKE\r\nFehler: Größe\n");
  EXPECT_EQ(FirstRows(screen, 4), "\nKNOPFWERKE\nFehler: Größe\n\n");
  EXPECT_TRUE(CellShows(screen, 1, 0, 'K'));
  EXPECT_TRUE(CellShows(screen, 2, 10, 0x94));  // ö in code page 437
  EXPECT_TRUE(CellShows(screen, 2, 11, 0xE1));  // ß
  EXPECT_TRUE(CellShows(screen, 0, 0, ' '));
}

TEST(TextScreen, WrapsAtTheEightiethColumnAndScrollsAtTheBottom) {
  TextScreen screen;
  screen.Write(std::string(TextScreen::kColumns, 'a') + "b");
  EXPECT_EQ(FirstRows(screen, 2), std::string(TextScreen::kColumns, 'a') + "\nb\n");
  for (int line = 0; line < TextScreen::kRows; ++line)
    screen.Write("\nline " + std::to_string(line));
  // 26 lines and a bit were written on 25 rows: the first two scrolled away.
  EXPECT_EQ(FirstRows(screen, 1), "line 0\n");
  EXPECT_TRUE(CellShows(screen, 0, 0, 'l'));
  EXPECT_TRUE(CellShows(screen, TextScreen::kRows - 1, 5, '2'));
  EXPECT_TRUE(CellShows(screen, TextScreen::kRows - 1, 6, '4'));
}

bool CursorAt(const Screen::Page& page, int row, int column) {
  return page[row * 8 + 7][column * 8] == LightGray &&
         page[row * 8 + 7][column * 8 + 7] == LightGray && page[row * 8 + 5][column * 8] == Black;
}

TEST(TextScreen, LeavesTheCursorWhereTheNextCharacterGoes) {
  TextScreen screen;
  screen.Write("\nKNOPFWERKE\n\n");
  EXPECT_TRUE(CursorAt(screen.PageWithCursor(), 3, 0));
  EXPECT_FALSE(CursorAt(screen.Page(), 3, 0));
  TextScreen full;
  full.Write(std::string(TextScreen::kColumns, ' '));
  // Past the last column the cursor stays on it until the next character.
  EXPECT_TRUE(CursorAt(full.PageWithCursor(), 0, TextScreen::kColumns - 1));
}

TEST(TextScreen, ShowsWhatCodePage437LacksAsAQuestionMark) {
  TextScreen screen;
  screen.Write("€\xFF");
  EXPECT_EQ(FirstRows(screen, 1), "??\n");
}

}  // namespace
}  // namespace wellenfloh
