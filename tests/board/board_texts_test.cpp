// The board answers in German unless the client prefers another language.

#include "board/board_texts.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

// Runs Accept-Language headers through LanguageOf, then checks the limits quoted in two of the
// board's texts.
TEST(BoardTexts, AnswerInGermanUnlessTheClientPrefersAnotherLanguage) {
  struct Case {
    const char* Header;
    Language Expected;
  };
  // Weight counts, not position: German at 0.8 wins from second place. French ranked first gives
  // English even with de at 0.7, while "de;q=0" names no other language and stays German.
  const Case kCases[] = {
      {"", Language::German},
      {"*", Language::German},
      {"de-AT,de;q=0.9,en;q=0.8", Language::German},
      {"en;q=0.5, de;q=0.8", Language::German},
      {"de;q=0", Language::German},
      {"en-GB,en;q=0.9", Language::English},
      {"EN", Language::English},
      {"fr-CH, fr;q=0.9, de;q=0.7", Language::English},
  };
  for (const Case& c : kCases) EXPECT_EQ(LanguageOf(c.Header), c.Expected) << c.Header;
}

TEST(BoardTexts, NameTheirNumbersFromTheLimits) {
  EXPECT_EQ(TextOf(BoardText::TooLarge, Language::English), "The recording is larger than 16 MiB.");
  EXPECT_EQ(TextOf(BoardText::BadName, Language::German).rfind("Der Name hat 1 bis 16 ", 0), 0u);
}

}  // namespace
}  // namespace wellenfloh
