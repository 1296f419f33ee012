/*
 * Checks a font compiler that turns a text of drawn 8 x 8 glyphs into C++ source. Small literal
 * texts go through parseFont, whose Font is indexed by character code; the result is compared with
 * hand-worked bytes, or the ParseError with the expected line and message. One parsed text is
 * passed on to emitCpp, and the generated source is searched line by line. The last test parses
 * the game's font text from disk and examines the ink of its glyphs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "font_parse.h"
#include "support/build_folders.h"

namespace {

using wellenfloh::fontc::emitCpp;
using wellenfloh::fontc::Font;
using wellenfloh::fontc::ParseError;
using wellenfloh::fontc::parseFont;

// Glyph 0x41 with the leftmost pixel in the top row and the rightmost
// pixel in the bottom row; comments, blank lines and a DOS line end mixed in.
const char* const kSmallFont =
    "# test font\n"
    "\n"
    "0x41 A\r\n"
    "#.......\n"
    "........\n"
    "........\n"
    "...##...\n"
    "........\n"
    "........\n"
    "........\n"
    ".......#\n"
    "# after\n"
    "0x42\n"
    "########\n"
    "########\n"
    "........\n"
    "........\n"
    "........\n"
    "........\n"
    "........\n"
    "........";  // no final newline

// Eight blank rows of nine characters each, newline included. A case below relies on that length:
// dropping the first 9 characters leaves exactly seven rows.
const char* const kRows8 =
    "........\n........\n........\n........\n........\n........\n........\n........\n";

TEST(FontParse, ReadsRowsWithLeftmostPixelInBit7) {
  const Font font = parseFont(kSmallFont);
  // Row 3 is "...##...", columns 3 and 4 from the left, so bits 4 and 3: 0x10 + 0x08 = 0x18.
  const std::array<unsigned char, 8> a{0x80, 0, 0, 0x18, 0, 0, 0, 0x01};
  EXPECT_EQ(font.rows[0x41], a);
  EXPECT_EQ(font.rows[0x42][1], 0xFF);
  // This header line ends in CR LF, so the exact match also shows that the CR stays out of the
  // name.
  EXPECT_EQ(font.names[0x41], "A");
  EXPECT_TRUE(font.defined[0x42]);
  EXPECT_FALSE(font.defined[0x43]);
  EXPECT_EQ(font.rows[0x43], (std::array<unsigned char, 8>{}));
}

TEST(FontParse, RejectsMalformedInputNamingTheLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* message;
  };
  const std::string glyphA = std::string("0x41\n") + kRows8;
  const std::vector<Case> cases = {
      {"lower-case hex", std::string("0x4a\n") + kRows8, 1, "upper-case hex"},
      {"one hex digit", "0x4\n", 1, "two upper-case hex"},
      {"junk after code", std::string("0x41x\n") + kRows8, 1, "optionally followed by a space"},
      {"empty name", std::string("0x41 \n") + kRows8, 1, "name is empty"},
      {"stray text", "hello\n", 1, "expected a glyph header"},
      {"duplicate code", glyphA + "\n" + glyphA, 11, "already defined at line 1"},
      {"short row", "0x41\n........\n.......\n", 3, "has 7 pixels"},
      {"long row", "0x41\n.........\n", 2, "has 9 pixels"},
      {"bad pixel", "0x41\n...x....\n", 2, "column 4 is 'x'"},
      {"seven rows", "0x41\n" + std::string(kRows8).substr(9) + "0x42\n", 9, "only 7 of 8 rows"},
      {"blank inside", "0x41\n........\n\n", 3, "only 1 of 8 rows"},
      {"file ends", "0x41\n........\n", 3, "file ends inside glyph 0x41"},
      {"ninth row", glyphA + "#.......\n", 10, "pixel row outside a glyph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parseFont(c.text);
      // Reached only if nothing was thrown. It is non-fatal, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
          << e.what();
    }
  }
}

TEST(FontEmit, WritesAll256GlyphsInCodeOrder) {
  const std::string cpp = emitCpp(parseFont(kSmallFont), "small.txt");
  EXPECT_NE(cpp.find("extern const unsigned char kFont8x8[256][8];"), std::string::npos);
  EXPECT_NE(cpp.find("namespace wellenfloh {"), std::string::npos);

  std::vector<std::string> entries;
  std::istringstream in(cpp);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("    {", 0) == 0) entries.push_back(line);
  }
  // Fatal on a mismatch, because the checks below index the entries by character code.
  ASSERT_EQ(entries.size(), 256u);
  EXPECT_EQ(entries[0x41], "    {0x80, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x01},  // 0x41 [A]");
  EXPECT_EQ(entries[0x42].rfind("    {0xFF, 0xFF, 0x00,", 0), 0u) << entries[0x42];
  EXPECT_EQ(entries[0x43], "    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0x43");
}

// The game's own font: every character the texts use is drawn, and
// glyphs keep clear of the gap column and, apart from descenders, of the
// gap row, so neighbouring characters and lines never touch.
TEST(GameFont, CoversTheGameCharactersAndKeepsTheGaps) {
  std::ifstream file(wellenfloh::test::kFontText, std::ios::binary);
  ASSERT_TRUE(file) << wellenfloh::test::kFontText;
  std::ostringstream text;
  text << file.rdbuf();
  const Font font = parseFont(text.str());

  std::vector<int> required;
  for (int c = 0x20; c <= 0x7E; ++c) required.push_back(c);
  for (int c = 0x80; c <= 0x9A; ++c) required.push_back(c);
  required.push_back(0xE1);
  for (int c : required) {
    SCOPED_TRACE(c);
    EXPECT_TRUE(font.defined[c]);
    unsigned ink = 0;
    for (unsigned char row : font.rows[c]) ink |= row;
    // The rows ORed together are 0 only for a blank glyph: the space must be blank, every other
    // required character must not be.
    EXPECT_EQ(ink == 0, c == 0x20);
  }

  const std::set<int> mayUseRow7 = {',', ';', '_', 'g', 'j', 'p', 'q', 'y', 0x80, 0x87, 0x98};
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    if (c == '_') continue;  // the underscore is the bottom row, edge to edge
    for (unsigned char row : font.rows[c]) {
      // Bit 0 is the rightmost column. Codes without a glyph pass too, since their rows are zero.
      EXPECT_EQ(row & 0x01, 0);
    }
    if (!mayUseRow7.count(c)) {
      EXPECT_EQ(font.rows[c][7], 0);
    }
  }
}

}  // namespace
