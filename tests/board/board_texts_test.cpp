// The board answers in German unless the client prefers another language.

#include "board/board_texts.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(BoardTexts, AnswerInGermanUnlessTheClientPrefersAnotherLanguage) {
  struct Case {
    const char* Header;
    BoardLanguage Language;
  };
  const Case kCases[] = {
      {"", BoardLanguage::German},
      {"*", BoardLanguage::German},
      {"de-AT,de;q=0.9,en;q=0.8", BoardLanguage::German},
      {"en;q=0.5, de;q=0.8", BoardLanguage::German},
      {"de;q=0", BoardLanguage::German},
      {"en-GB,en;q=0.9", BoardLanguage::English},
      {"EN", BoardLanguage::English},
      {"fr-CH, fr;q=0.9, de;q=0.7", BoardLanguage::English},
  };
  for (const Case& c : kCases) EXPECT_EQ(LanguageOf(c.Header), c.Language) << c.Header;
}

TEST(BoardTexts, NameTheirNumbersFromTheLimits) {
  EXPECT_EQ(TextOf(BoardText::TooLarge, BoardLanguage::English),
            "The recording is larger than 16 MiB.");
  EXPECT_EQ(TextOf(BoardText::BadName, BoardLanguage::German).rfind("Der Name hat 1 bis 16 ", 0),
            0u);
}

}  // namespace
}  // namespace wellenfloh
