/*
 * Hands a whole console text to TextScreen in one call and checks the finished page it returns,
 * pixel by pixel against the font. The helpers take column before row, both counted from 0. A cell
 * matches only when its unlit pixels are black too.
 */
#include "machines/text_screen.h"

#include <gtest/gtest.h>

#include "pc/colors.h"
#include "pc/font.h"

namespace wellenfloh {
namespace {

// The character cell at column, row holds exactly the glyph of code.
bool CellShows(const Screen::Page& page, int column, int row, uint8_t code) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (kFont8x8[code][y] & (0x80 >> x)) != 0;
      if (page[row * 8 + y][column * 8 + x] != (lit ? LightGray : Black)) return false;
    }
  }
  return true;
}

// Tests both ends of the cell's bottom line and one black pixel two lines higher, so a solid block
// does not pass for the cursor.
bool CursorAt(const Screen::Page& page, int column, int row) {
  return page[row * 8 + 7][column * 8] == LightGray && page[row * 8 + 7][column * 8 + 7] == LightGray &&
         page[row * 8 + 5][column * 8] == Black;
}

TEST(TextScreen, TheConsoleTextStandsAsThePcShowedIt) {
  const Screen::Page page = TextScreen("\nKNOPFWERKE\nFehler: Datei 05.SPR fehlt !!!\nSpiel kann "
                                       "nicht ausgeführt werden ...\n\n");
  EXPECT_TRUE(CellShows(page, 0, 0, ' '));
  EXPECT_TRUE(CellShows(page, 0, 1, 'K'));
  EXPECT_TRUE(CellShows(page, 1, 1, 'N'));
  EXPECT_TRUE(CellShows(page, 14, 2, '0'));
  EXPECT_TRUE(CellShows(page, 23, 3, 0x81));  // ü, in code page 437
  EXPECT_TRUE(CursorAt(page, 0, 5));
}

TEST(TextScreen, LongLinesWrapAndTheScreenScrolls) {
  std::string text(85, 'a');
  text += "\n";
  for (int line = 0; line < 30; ++line) text += "line " + std::to_string(line) + "\n";
  text += "end";
  const Screen::Page page = TextScreen(text);
  // 2 rows of a's, 30 lines and "end" make 33 rows: the first 8 scrolled off.
  EXPECT_TRUE(CellShows(page, 5, 0, '6'));
  EXPECT_TRUE(CellShows(page, 0, 24, 'e'));
  EXPECT_TRUE(CursorAt(page, 3, 24));
  const Screen::Page wrapped = TextScreen(std::string(85, 'a'));
  EXPECT_TRUE(CellShows(wrapped, 79, 0, 'a'));
  EXPECT_TRUE(CellShows(wrapped, 4, 1, 'a'));
  EXPECT_TRUE(CursorAt(wrapped, 5, 1));
}

}  // namespace
}  // namespace wellenfloh
