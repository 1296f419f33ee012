#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "machines/shared/texts_catalogue.h"

namespace wellenfloh {

// What a player reads of the machine (its marks, panels, messages, the
// page's reasons, the board's answers) in the languages it speaks, from one
// catalogue per language (texts/de.json, texts/en.json). The game's own
// texts are the game's, and what the machine writes on stderr stays English.
enum class Language { German, English };

// What a text's {Name} stands for.
struct TextValue {
  std::string_view Name;
  std::string Value;
};

// text in language, each {name} of values replaced.
std::string TextOf(Text text, Language language, std::initializer_list<TextValue> values = {});
// The same in the player's language.
std::string Say(Text text, std::initializer_list<TextValue> values = {});

// The player's language, one for the whole program: German until a machine
// has chosen.
void UseLanguage(Language language);
Language PlayerLanguage();

// German where the player's language is German or unknown, English for
// any other. A tag such as "de", "de-AT", "en_GB.UTF-8"; "C", "POSIX", ""
// and "*" are unknown.
Language LanguageOfTag(std::string_view tag);
// POSIX's locale: the first of LC_ALL, LC_MESSAGES and LANG that is set.
Language LanguageOfLocale(std::string_view all, std::string_view messages, std::string_view lang);
// Windows' language of the user interface, a LANGID (0: unknown).
Language LanguageOfWindowsUi(unsigned languageId);

// A player's setting of it: as the system says, or one of the two.
enum class LanguageChoice { Auto, German, English };
Language ChosenLanguage(LanguageChoice choice, Language system);

}  // namespace wellenfloh
