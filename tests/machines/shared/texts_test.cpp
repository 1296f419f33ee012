/*
 * Checks how texts are filled in and how their language is chosen. TextOf is handed its language
 * outright, while the other tests follow the choice: a locale or a Windows language id yields the
 * system's language, which ChosenLanguage lets a setting override. The functions take what they
 * judge as arguments, so no environment has to be set up.
 */
#include "machines/shared/texts.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(Texts, PlaceholdersTakeTheirValuesByName) {
  EXPECT_EQ(
      TextOf(Text::PictureSavedIn, Language::German, {{"name", "a.png"}, {"folder", "Bilder"}}),
      "Bild gespeichert in Bilder: a.png");
  EXPECT_EQ(
      TextOf(Text::PictureSavedIn, Language::English, {{"name", "a.png"}, {"folder", "Pictures"}}),
      "Picture saved in Pictures: a.png");
  // A value missing stays a placeholder, to be seen, rather than nothing.
  EXPECT_EQ(TextOf(Text::Loudness, Language::English), "Volume {percent} %");
  // A value that itself looks like a placeholder goes in as it stands; filling in until none was
  // left would never end here.
  EXPECT_EQ(TextOf(Text::Loudness, Language::German, {{"percent", "{percent}"}}),
            "Lautstärke {percent} %");
}

TEST(Texts, TheLanguageIsGermanWhereThePlayersIsGermanOrUnknown) {
  struct Case {
    const char* All;
    const char* Messages;
    const char* Lang;
    Language Expected;
  };
  // The first of All, Messages and Lang that is not empty decides alone: "C" in All gives German,
  // though the two after it say English.
  const Case kLocales[] = {
      {"", "", "", Language::German},
      {"", "", "C", Language::German},
      {"", "", "C.UTF-8", Language::German},
      {"", "", "POSIX", Language::German},
      {"", "", "de_DE.UTF-8", Language::German},
      {"", "", "de_AT@euro", Language::German},
      {"", "", "en_US.UTF-8", Language::English},
      {"", "", "fr_FR", Language::English},
      {"", "", "dsb_DE", Language::English},  // Lower Sorbian: no German
      {"", "en_GB.UTF-8", "de_DE.UTF-8", Language::English},
      {"de_CH.UTF-8", "en_GB.UTF-8", "en_US.UTF-8", Language::German},
      {"C", "en_GB.UTF-8", "en_US.UTF-8", Language::German},  // set, and unknown
  };
  for (const Case& c : kLocales) {
    EXPECT_EQ(LanguageOfLocale(c.All, c.Messages, c.Lang), c.Expected)
        << c.All << " / " << c.Messages << " / " << c.Lang;
  }
  // The low ten bits of an id name the language, those above them the region: 0x0407, 0x0c07 and
  // 0x1407 share 0x07.
  const std::pair<unsigned, Language> kWindowsUi[] = {
      {0x0407, Language::German},   // de-DE
      {0x0c07, Language::German},   // de-AT
      {0x1407, Language::German},   // de-LI
      {0x0409, Language::English},  // en-US
      {0x040c, Language::English},  // fr-FR
      {0x0000, Language::German},   // none said
  };
  for (const auto& [id, expected] : kWindowsUi) EXPECT_EQ(LanguageOfWindowsUi(id), expected) << id;
}

TEST(Texts, ASettingOverridesTheSystemsLanguage) {
  for (Language system : {Language::German, Language::English}) {
    EXPECT_EQ(ChosenLanguage(LanguageChoice::Auto, system), system);
    EXPECT_EQ(ChosenLanguage(LanguageChoice::German, system), Language::German);
    EXPECT_EQ(ChosenLanguage(LanguageChoice::English, system), Language::English);
  }
}

}  // namespace
}  // namespace wellenfloh
