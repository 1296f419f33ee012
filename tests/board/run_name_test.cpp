// The names runs are listed under: what the uploader typed, in NFC, within
// the letters a player's name is made of.

#include "board/run_name.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(RunName, TakesNamesOfTheAllowedCategoriesInNfcAndRefusesTheRest) {
  struct Case {
    const char* Typed;
    const char* Name;  // nullptr: refused
  };
  const Case kCases[] = {
      {"Flöh", "Flöh"},
      {"Flo\u0308h", "Flöh"},  // decomposed: composed again
      {"<script>&", "<script>&"},
      {"A b", "A b"},
      {"\u6c34\u3000\u9b5a", "\u6c34\u3000\u9b5a"},  // an ideographic space inside
      {"\U0001F41F 42", "\U0001F41F 42"},
      {"abcdefghijklmnop", "abcdefghijklmnop"},
      // 32 code points typed, 16 after NFC.
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e"
       "\u0301e\u0301e\u0301e\u0301",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
       "\u00e9"},
      {"", nullptr},
      {"abcdefghijklmnopq", nullptr},
      {" a", nullptr},
      {"a ", nullptr},
      {"a\u00a0", nullptr},  // a no-break space at the end
      {"a\tb", nullptr},
      {"a\u200bb", nullptr},  // a format character
      {"a\u2028b", nullptr},  // a line separator
      {"a\xff", nullptr},
      {"\xc3", nullptr},
  };
  for (const Case& c : kCases) {
    const std::optional<std::string> name = RunName(c.Typed);
    if (c.Name == nullptr) {
      EXPECT_FALSE(name) << c.Typed;
    } else {
      EXPECT_EQ(name.value_or("(refused)"), c.Name) << c.Typed;
    }
  }
}

}  // namespace
}  // namespace wellenfloh
