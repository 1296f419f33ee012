#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/screen.h"

namespace wellenfloh {

// The PC's text screen: 80 columns by 25 rows of the 8 x 8 font, light grey
// on black, which is the same 640 x 200 pixels as the graphics page. It
// takes the console text as a terminal does, scrolling at the bottom, and
// keeps it while the graphics page is shown.
class TextScreen {
 public:
  static constexpr int kColumns = kScreenWidth / 8, kRows = kScreenHeight / 8;

  TextScreen();

  void Write(std::string_view utf8);
  // Writes utf8 from row and column on, where the cursor stays.
  void WriteAt(int row, int column, std::string_view utf8);
  const Screen::Page& Page() const { return page_; }
  // The page with the text mode cursor (the two lowest lines of a cell)
  // under where the next character goes, as the PC left it after a program.
  Screen::Page PageWithCursor() const;
  // The characters on the screen, row by row, as UTF-8 lines without
  // trailing spaces.
  std::string Text() const;

 private:
  void Put(uint8_t cp437);
  void NewLine();
  void DrawCell(int row, int column);

  std::array<std::array<uint8_t, kColumns>, kRows> cells_;
  int row_ = 0, column_ = 0;
  Screen::Page page_{};
};

}  // namespace wellenfloh
