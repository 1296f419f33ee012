// The sprite compiler and the sixteen sprite pictures of the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "sprite_catalog.h"
#include "sprite_encode.h"
#include "spritec.h"
#include "xpm.h"
#include "support/build_folders.h"

namespace {

namespace fs = std::filesystem;
using wellenfloh::spritec::IndexedPicture;
using wellenfloh::spritec::SpriteError;
using wellenfloh::spritec::SpriteSlot;

// The index the XPM reader gives #5555FF, as the Xpm tests below expect.
constexpr uint8_t kWater = 9;

fs::path SpriteSourceDir() { return wellenfloh::test::kSpriteSourceDir; }

// Binary mode keeps CR LF and raw sprite bytes unchanged. Opening is not checked: a file that
// cannot be opened gives an empty string, which the callers' own checks then have to catch.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Going from char to uint8_t keeps the bit pattern, so bytes from 0x80 up come out as 128 to 255
// even where char is signed.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  const std::string text = ReadText(path);
  return {text.begin(), text.end()};
}

// A picture the reader refuses throws SpriteError out of here, which fails the calling test.
IndexedPicture ReadAsset(std::string_view sourceName) {
  return wellenfloh::spritec::ReadXpmPicture(ReadText(SpriteSourceDir() / std::string(sourceName)));
}

// Reads an image block by its documented layout: width - 1, height - 1, then
// per row four planes of ceil(width / 8) bytes, bit 0x80 leftmost.
IndexedPicture DecodeImageBlock(const std::vector<uint8_t>& block) {
  // Written apart from the encoder, so that a round trip compares two implementations of the
  // layout. Every access uses at(), so a block that is too short throws instead of being read past
  // its end.
  IndexedPicture picture;
  // Both sizes are 16-bit with the low byte first; the shift binds tighter than the OR. Bytes 39,
  // 0 give width 40.
  picture.Width = (block.at(0) | block.at(1) << 8) + 1;
  picture.Height = (block.at(2) | block.at(3) << 8) + 1;
  // Rounds up to whole bytes: 9 pixels need (9 + 7) / 8 = 2 bytes per plane row.
  const size_t rowBytes = (static_cast<size_t>(picture.Width) + 7) / 8;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      uint8_t colour = 0;
      for (size_t plane = 0; plane < 4; ++plane) {
        // Skips the 4 header bytes, then the plane rows before this one, then whole bytes within
        // the row. For width 9, y 0, plane 1 and x 8 that is 4 + 1 * 2 + 1 = 7.
        const uint8_t byte = block.at(4 + (4 * static_cast<size_t>(y) + plane) * rowBytes +
                                      static_cast<size_t>(x) / 8);
        // Plane n contributes bit n of the colour, so a pixel set in planes 0 and 3 has colour 1 +
        // 8 = 9.
        if (byte & (0x80 >> (x % 8))) colour |= static_cast<uint8_t>(1u << plane);
      }
      picture.Pixels.push_back(colour);
    }
  }
  return picture;
}

// An XPM3 text of the given size with every pixel in one colour.
std::string PlainXpm(int width, int height, std::string_view colour) {
  // The values line holds width, height, number of colours and characters per pixel; "." is the
  // only key.
  std::string text = "/* XPM */\nstatic char *p[] = {\n\"" + std::to_string(width) + " " +
                     std::to_string(height) + " 1 1\",\n\". c " + std::string(colour) + "\",\n";
  for (int y = 0; y < height; ++y)
    text += "\"" + std::string(static_cast<size_t>(width), '.') + "\",\n";
  return text + "};\n";
}

TEST(SpriteCatalog, NamesEverySlotOfTheGameWithItsPictureAndSize) {
  const auto catalog = wellenfloh::spritec::SpriteCatalog();
  // Fatal on a mismatch, because the loop uses the same index into both tables.
  ASSERT_EQ(catalog.size(), size_t{wellenfloh::kSpriteCount});
  for (size_t i = 0; i < catalog.size(); ++i) {
    SCOPED_TRACE(wellenfloh::kSpriteFiles[i].Name);
    EXPECT_EQ(catalog[i].FileName(), wellenfloh::kSpriteFiles[i].Name);
    EXPECT_EQ(catalog[i].Bytes(), wellenfloh::kSpriteFiles[i].Bytes);
    // Only the seaweed is written without the spare bytes.
    EXPECT_EQ(catalog[i].NoSpareBytes, catalog[i].Slot == wellenfloh::Spr05);
    // Compares addresses, not contents: the lookup must return the very element this catalog
    // refers to, so both have to share one storage.
    EXPECT_EQ(wellenfloh::spritec::FindSlotByFileName(catalog[i].FileName()), &catalog[i]);
  }
  EXPECT_EQ(catalog[wellenfloh::Spr05].SourceName(), "05.xpm");
  EXPECT_EQ(catalog[wellenfloh::SprDrache].SourceName(), "drache.xpm");
  // The lookup ignores case: "drache.spr" finds the entry whose file name is in capitals. A name
  // without a slot gives null, as the next check shows.
  EXPECT_EQ(wellenfloh::spritec::FindSlotByFileName("drache.spr"), &catalog[wellenfloh::SprDrache]);
  EXPECT_EQ(wellenfloh::spritec::FindSlotByFileName("15.SPR"), nullptr);
}

TEST(SpriteCatalog, AcceptsOnlyTheShapesOfEachSlot) {
  struct Case {
    std::string_view File;
    int Width, Height;
    bool Fits;
  };
  // What counts is bytes per row times rows. Widths 97 to 104 all take 13 bytes, while 96 takes 12
  // and 105 takes 14. Slots with several shapes keep the product equal: 12.SPR has 10 * 22 = 11 *
  // 20 = 220, but 80 x 20 gives only 200. HAI.SPR has 36 * 86 = 24 * 129 = 18 * 172 = 3096.
  const Case cases[] = {
      {"01.SPR", 97, 48, true},        {"01.SPR", 104, 48, true},   {"01.SPR", 96, 48, false},
      {"01.SPR", 105, 48, false},      {"01.SPR", 101, 47, false},  {"05.SPR", 64, 110, true},
      {"12.SPR", 73, 22, true},        {"12.SPR", 88, 20, true},    {"12.SPR", 80, 20, false},
      {"12.SPR", 88, 22, false},       {"HAI.SPR", 288, 86, true},  {"HAI.SPR", 192, 129, true},
      {"HAI.SPR", 144, 172, true},     {"HAI.SPR", 288, 87, false}, {"DRACHE.SPR", 225, 160, true},
      {"DRACHE.SPR", 233, 160, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.File) + " " + std::to_string(c.Width) + "x" +
                 std::to_string(c.Height));
    const SpriteSlot* slot = wellenfloh::spritec::FindSlotByFileName(c.File);
    // Must be fatal, since the slot is dereferenced next.
    ASSERT_NE(slot, nullptr);
    // An empty result means that the picture fits.
    EXPECT_EQ(wellenfloh::spritec::CheckPictureFitsSlot(*slot, c.Width, c.Height).empty(), c.Fits);
  }
}

TEST(SpriteAssets, EveryPictureCompilesToItsFileAndDecodesBackToItsPixels) {
  for (const SpriteSlot& slot : wellenfloh::spritec::SpriteCatalog()) {
    SCOPED_TRACE(slot.SourceName());
    const IndexedPicture picture = ReadAsset(slot.SourceName());
    const std::vector<uint8_t> block = wellenfloh::spritec::CompileSprite(slot, picture);
    // The later checks index the block by the computed layout, so a wrong size ends the test here.
    ASSERT_EQ(block.size(), slot.Bytes());
    const bool spareBytes = !slot.NoSpareBytes;

    const size_t rowBytes = (static_cast<size_t>(picture.Width) + 7) / 8;
    // Derives the size from the picture, independently of the slot's own figure: header, four
    // planes per row, and two trailing bytes unless the slot goes without them.
    EXPECT_EQ(block.size(),
              4 + 4 * rowBytes * static_cast<size_t>(picture.Height) + (spareBytes ? 2 : 0));
    const IndexedPicture decoded = DecodeImageBlock(block);
    EXPECT_EQ(decoded.Width, picture.Width);
    EXPECT_EQ(decoded.Height, picture.Height);
    EXPECT_EQ(decoded.Pixels, picture.Pixels);
    if (spareBytes) {
      EXPECT_EQ(block[block.size() - 2], 0);
      EXPECT_EQ(block[block.size() - 1], 0);
    }
    // the bits past the right edge of each plane row stay 0
    const int unused = static_cast<int>(rowBytes * 8) - picture.Width;
    // Goes through the plane rows, four per picture row. Widths that are a multiple of 8 have no
    // unused bits and skip the loop.
    for (size_t row = 0; row < 4 * static_cast<size_t>(picture.Height) && unused > 0; ++row) {
      EXPECT_EQ(block[4 + row * rowBytes + rowBytes - 1] & ((1 << unused) - 1), 0)
          << "plane row " << row;
    }
  }
}

TEST(SpriteEncode, PlacesEachColourBitInItsPlane) {
  // 9 pixels: colours 1, 2, 4, 8, 15, 0, 0, 0 and then 9 in the second byte
  IndexedPicture picture{9, 1, {1, 2, 4, 8, 15, 0, 0, 0, 9}};
  const std::vector<uint8_t> block = wellenfloh::spritec::EncodeImageBlock(picture);
  // The block starts with width - 1 = 8 and height - 1 = 0, each in two bytes. In plane 0, colour
  // 1 at x 0 gives 0x80 and colour 15 at x 4 gives 0x08, together 0x88. The ninth pixel, colour 9,
  // sets the top bit of the second byte in planes 0 and 3 only.
  const std::vector<uint8_t> expected = {8,    0,    0, 0, 0x88, 0x80,  // plane 0: colours 1, 15, 9
                                         0x48, 0x00,                    // plane 1: 2, 15
                                         0x28, 0x00,                    // plane 2: 4, 15
                                         0x18, 0x80,                    // plane 3: 8, 15, 9
                                         0,    0};
  EXPECT_EQ(block, expected);
  // Passing false leaves out just the two trailing zero bytes.
  EXPECT_EQ(wellenfloh::spritec::EncodeImageBlock(picture, false).size(), expected.size() - 2);
}

TEST(Xpm, ReadsBothDialectsAndEveryColourSpelling) {
  // Each text is the same 3 x 2 picture: water, black, white / yellow, water, black.
  const std::vector<uint8_t> expected = {kWater, 0, 15, 14, kWater, 0};
  // The "s yellow" and "m white" entries stand before the "c" entry and must not be mistaken for
  // it. In the second text a key is two characters, so the row "  a.b " splits into "  ", "a." and
  // "b ": water, black, white.
  const std::string_view texts[] = {
      // XPM3 as paint programs write it, comments between the strings
      "/* XPM */\nstatic char * pic_xpm[] = {\n/* columns rows colors chars-per-pixel */\n\"3 2 4 "
      "1 \",\n"
      "\". c #5555FF\",\n\"k c #000000\",\n\"w c #FFFFFF\",\n\"y c #FFFF55\",\n/* pixels "
      "*/\n\".kw\",\n\"y.k\"};\n",
      // two characters per pixel, a space among them, short and long hex, names
      "/* XPM */\nstatic const char *p[]={\"3 2 4 2\",\"  c #55f\",\"a. c black\",\"b  c White\","
      "\"cc s yellow c #ffffffff5555\",\"  a.b \",\"cc  a.\"};",
      // XPM2, a space as a pixel and CR LF line ends
      "! XPM2\r\n3 2 4 1\r\n  c #5555FF\r\nk c #000\r\nw m white c #FFFFFF\r\ny c #FFFF55\r\n "
      "kw\r\ny k\r\n",
  };
  for (const std::string_view text : texts) {
    SCOPED_TRACE(text);
    const IndexedPicture picture = wellenfloh::spritec::ReadXpmPicture(text);
    EXPECT_EQ(picture.Width, 3);
    EXPECT_EQ(picture.Height, 2);
    EXPECT_EQ(picture.Pixels, expected);
  }
}

TEST(Xpm, RefusesMalformedTextAndColoursThatAreNotExactlyEga) {
  // Apart from the last text, each is close to a valid picture and broken in one respect, so a
  // refusal points at that rule. In the 12-digit colour, 0x5555 is 0x55 repeated and thus exact,
  // but 0x5556 matches no 8-bit level.
  const std::string_view texts[] = {
      "/* XPM */ {\"2 1 1 1\", \". c #5555FF\", \".\"};",                    // row too short
      "/* XPM */ {\"2 2 1 1\", \". c #5555FF\", \"..\"};",                   // a row missing
      "/* XPM */ {\"2 1 1 1\", \". c #5555FF\", \"..\", \"..\"};",           // a row too many
      "/* XPM */ {\"2 1 1 1\", \". c #5555FF\", \".x\"};",                   // pixel without colour
      "/* XPM */ {\"2 1 2 1\", \". c #5555FF\", \". c #000000\", \"..\"};",  // key given twice
      "/* XPM */ {\"2 x 1 1\", \". c #5555FF\", \"..\"};",                   // bad values line
      "/* XPM */ {\"2 1 1 1\", \". c None\", \"..\"};",                      // transparency
      "/* XPM */ {\"2 1 1 1\", \". c #5555FE\", \"..\"};",                   // one step off
      "/* XPM */ {\"2 1 1 1\", \". c #55555556FFFF\", \"..\"};",  // not an exact 8-bit level
      "/* XPM */ {\"2 1 1 1\", \". c red\", \"..\"};",            // a name that is no EGA colour
      "no picture here",
  };
  for (const std::string_view text : texts) {
    SCOPED_TRACE(text);
    // An exception of another type fails as well; callers catch SpriteError.
    EXPECT_THROW(wellenfloh::spritec::ReadXpmPicture(text), SpriteError);
  }
}

// Runs the command-line entry point in-process, in a scratch directory named after the current
// test, so that tests do not see each other's files.
class SpritecCommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("spritec_test_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left, since a stale output file would upset
    // the checks that nothing was written.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes the text to in.xpm, replacing that of the previous call, and returns the exit code.
  // Messages are left in err_ and an output file in dir_ under outputName, whose name selects the
  // sprite slot.
  int Run(const std::string& xpmText, const std::string& outputName) {
    const fs::path input = dir_ / "in.xpm";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the compiler reads it.
    std::ofstream(input, std::ios::binary) << xpmText;
    // The paths are kept in named strings because args holds only views, which must stay valid
    // throughout the call.
    const std::string in = input.string();
    const std::string out = (dir_ / outputName).string();
    const std::string_view args[] = {in, out};
    // Empties the earlier messages, so that a case cannot pass on the text of the one before.
    err_.str("");
    return wellenfloh::spritec::RunSpritec(args, err_);
  }

  fs::path dir_;
  std::ostringstream err_;
};

TEST_F(SpritecCommandLine, WritesTheSlotsExactFileSize) {
  ASSERT_EQ(Run(PlainXpm(40, 19, "#5555FF"), "06.SPR"), 0) << err_.str();
  const std::vector<uint8_t> bytes = ReadBytes(dir_ / "06.SPR");
  ASSERT_EQ(bytes.size(), 386u);
  // Low bytes of width - 1 and height - 1: 40 gives 39 and 19 gives 18.
  EXPECT_EQ(bytes[0], 39);
  EXPECT_EQ(bytes[2], 18);
  ASSERT_EQ(Run(PlainXpm(64, 110, "#5555FF"), "05.SPR"), 0) << err_.str();
  EXPECT_EQ(fs::file_size(dir_ / "05.SPR"), 3524u);
}

TEST_F(SpritecCommandLine, RefusesWithExitCode1AndWritesNothing) {
  struct Case {
    std::string Text;
    std::string Output;
    std::string_view Said;
  };
  // Said is text that the error message must contain: the offending colour, size or file name, or
  // the widths allowed. A row of 5 bytes holds 33 to 40 pixels, so both 32 and 41 are outside.
  const Case cases[] = {
      {PlainXpm(40, 19, "#5555FE"), "06.SPR", "#5555FE"},  // not an EGA colour
      {PlainXpm(40, 19, "None"), "06.SPR", "None"},        // transparency
      {PlainXpm(40, 18, "#5555FF"), "06.SPR", "40 x 18"},  // one row short
      {PlainXpm(41, 19, "#5555FF"), "06.SPR", "41 x 19"},  // outside the width class
      {PlainXpm(32, 19, "#5555FF"), "06.SPR", "33 to 40"},
      {PlainXpm(40, 19, "#5555FF"), "SHOT.SPR", "SHOT.SPR"},  // no such sprite file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Said);
    EXPECT_EQ(Run(c.Text, c.Output), 1);
    EXPECT_NE(err_.str().find(c.Said), std::string::npos) << err_.str();
    // SetUp starts with an empty directory and no case here may succeed, so a file found now was
    // written by a refused run.
    EXPECT_FALSE(fs::exists(dir_ / c.Output));
  }
}

// Rectangles of a picture (corners included) that must be water, because the
// game moves the picture without erasing it or paints water there after
// every put.
TEST(SpriteMargins, MovedPicturesKeepWaterWhereTheGameNeedsIt) {
  // X1 and Y1 belong to the rectangle, so columns 0 to 4 are five columns, the strip left
  // uncovered by a move of 5 pixels to the right.
  struct Case {
    std::string_view Source;
    int X0, Y0, X1, Y1;
    std::string_view Why;
  };
  // The 999 means "to the right edge", whatever the picture's width. A rectangle wholly outside
  // its picture checks nothing and passes.
  const Case cases[] = {
      {"01.xpm", 0, 0, 4, 47, "the title swimmer moves 3 and 5 px right"},
      {"01.xpm", 0, 0, 100, 0, "moving down paints the new top row"},
      {"01.xpm", 0, 47, 100, 47, "moving up paints the new bottom row"},
      {"01.xpm", 101, 0, 999, 47, "a sideways move clears only 101 columns"},
      {"02.xpm", 50, 0, 55, 46, "strip from column 50"},
      {"02.xpm", 0, 0, 55, 2, "steering up to 3 rows"},
      {"02.xpm", 0, 44, 55, 46, "steering up to 3 rows"},
      {"03.xpm", 0, 0, 3, 51, "corner picture moves 4 right"},
      {"03.xpm", 124, 0, 127, 51, "corner picture moves 4 left"},
      {"03.xpm", 0, 0, 127, 2, "moves 2 down; steering"},
      {"03.xpm", 0, 49, 127, 51, "steering; sinking start box copy"},
      {"03.xpm", 112, 20, 127, 48, "strip from column 112, rows 20 to 48"},
      {"04.xpm", 90, 0, 95, 18, "strip from column 90"},
      {"04.xpm", 91, 0, 95, 27, "erase box ends at column 90"},
      {"04.xpm", 66, 19, 95, 27, "below the strip the drift at top speed uncovers the last copy"},
      {"04.xpm", 0, 0, 95, 2, "steering"},
      {"04.xpm", 0, 25, 95, 27, "steering"},
      {"05.xpm", 60, 0, 63, 109, "strip from column 63; the next seaweed stands 60 px on"},
      {"05.xpm", 0, 0, 63, 7, "the corner pictures glide over its top"},
      {"06.xpm", 0, 0, 9, 18, "the shot flies 10 px right unerased"},
      {"06.xpm", 32, 0, 39, 17, "strip from column 32"},
      {"06.xpm", 0, 18, 39, 18, "below the strip"},
      {"07.xpm", 55, 0, 63, 29, "strip from column 55"},
      {"08.xpm", 80, 0, 87, 25, "strip from column 80"},
      {"08.xpm", 58, 26, 87, 41, "below the strip the drift at top speed uncovers the last copy"},
      {"10.xpm", 41, 0, 55, 18, "erased with a 41 x 21 bar"},
      {"11.xpm", 48, 0, 55, 26, "strip from column 48"},
      {"11.xpm", 0, 0, 55, 2, "steering"},
      {"11.xpm", 0, 24, 55, 26, "steering"},
      {"12.xpm", 0, 0, 79, 2, "steering up 3"},
      {"12.xpm", 0, 19, 79, 21, "steering down 2, below the strip"},
      {"13.xpm", 48, 0, 55, 37, "strip from column 48"},
      {"13.xpm", 0, 0, 55, 2, "steering"},
      {"13.xpm", 0, 35, 55, 37, "steering"},
      {"14.xpm", 85, 0, 95, 49, "strip from column 85"},
      {"drache.xpm", 0, 158, 231, 159, "rises 2 rows a frame"},
      {"drache.xpm", 0, 20, 20, 40, "a new fireball's first bar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Source) + ": " + std::string(c.Why));
    const IndexedPicture picture = ReadAsset(c.Source);
    int landPixels = 0;  // the rectangle is clipped to the picture
    // Clipping the far corner keeps At within the picture; the near corners in the table are never
    // negative.
    for (int y = c.Y0; y <= std::min(c.Y1, picture.Height - 1); ++y) {
      for (int x = c.X0; x <= std::min(c.X1, picture.Width - 1); ++x)
        landPixels += picture.At(x, y) != kWater;
    }
    EXPECT_EQ(landPixels, 0);
  }
}

}  // namespace
