/*
 * Fills the {name} places of catalogue texts and picks German or English. Say reads the one player
 * language that UseLanguage sets; TextOf is told its language. The LanguageOf functions and
 * ChosenLanguage only return a language, so Say follows their answer once it is passed to
 * UseLanguage.
 */
#include "machines/shared/texts.h"

#include <array>
#include <cctype>
#include <iterator>

namespace wellenfloh {
namespace {

// Each text in German and English.
constexpr std::array<const char*, 2> kCatalogue[] = {
#include "machines/shared/texts_catalogue.inc"
};

Language player = Language::German;

}  // namespace

std::string TextOf(Text text, Language language, std::initializer_list<TextValue> values) {
  const std::string_view words =
      kCatalogue[static_cast<size_t>(text)][static_cast<size_t>(language)];
  std::string said;
  for (size_t at = 0; at < words.size();) {
    const size_t open = words.find('{', at);
    const size_t close = words.find('}', open);
    // Also taken when no { is left: open is then npos, and a search from npos finds nothing. The
    // rest, an unclosed { included, is copied as it stands.
    if (close == std::string_view::npos) {
      said += words.substr(at);
      break;
    }
    said += words.substr(at, open - at);
    const std::string_view name = words.substr(open + 1, close - open - 1);
    const TextValue* value = nullptr;
    for (const TextValue& v : values) {
      if (v.Name == name) value = &v;
    }
    // A name without a value keeps its braces. Inserted values are not searched again, so a {name}
    // inside one stays text.
    said +=
        value != nullptr ? std::string_view(value->Value) : words.substr(open, close - open + 1);
    at = close + 1;
  }
  return said;
}

std::string Say(Text text, std::initializer_list<TextValue> values) {
  return TextOf(text, player, values);
}

void UseLanguage(Language language) { player = language; }
Language PlayerLanguage() { return player; }

Language LanguageOfTag(std::string_view tag) {
  const bool unknown = tag.empty() || tag == "C" || tag == "POSIX" || tag == "*" ||
                       tag.rfind("C.", 0) == 0 || tag.rfind("POSIX.", 0) == 0;
  // "de", "DE" and "de-AT" match; "den" does not, as its third character is a letter.
  const bool german = tag.size() >= 2 && std::tolower(static_cast<unsigned char>(tag[0])) == 'd' &&
                      std::tolower(static_cast<unsigned char>(tag[1])) == 'e' &&
                      (tag.size() == 2 || !std::isalpha(static_cast<unsigned char>(tag[2])));
  return unknown || german ? Language::German : Language::English;
}

Language LanguageOfLocale(std::string_view all, std::string_view messages, std::string_view lang) {
  // The first one set decides even if unknown: LC_ALL "C" with LANG "en_GB" gives German.
  for (std::string_view set : {all, messages, lang}) {
    if (!set.empty()) return LanguageOfTag(set);
  }
  return Language::German;
}

Language LanguageOfWindowsUi(unsigned languageId) {
  constexpr unsigned kGerman = 0x07;  // LANG_GERMAN, the primary language of every German LANGID
  // The low ten bits drop the sublanguage: 0x0C07 becomes 0x07.
  const unsigned primary = languageId & 0x3ff;
  return primary == 0 || primary == kGerman ? Language::German : Language::English;
}

Language ChosenLanguage(LanguageChoice choice, Language system) {
  switch (choice) {
    case LanguageChoice::German:
      return Language::German;
    case LanguageChoice::English:
      return Language::English;
    default:
      return system;
  }
}

}  // namespace wellenfloh
