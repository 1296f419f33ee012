/*
 * Turns a BoardText into the sentence and the code a client gets, and picks the sentence's
 * language from an Accept-Language header. One table, indexed by the enum's value, gives both code
 * and catalogue entry, so the two belong to the same refusal. TextOf looks up the entry and hands
 * the catalogue the limit that the sentence names, read from the constant that sets it. Nothing
 * here keeps state between calls.
 */
#include "board/board_texts.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "board/board_limits.h"
#include "board/run_name.h"
#include "machines/recording/recording_file.h"

namespace wellenfloh {
namespace {

struct Words {
  const char* Code;
  Text Words;
};

// In the order of BoardText.
constexpr Words kWords[] = {
    {"not_a_recording", Text::BoardNotARecording},
    {"too_large", Text::BoardTooLarge},
    {"departed", Text::BoardDeparted},
    {"cut_short", Text::BoardCutShort},
    {"too_long", Text::BoardTooLong},
    {"unfinished", Text::BoardUnfinished},
    {"unverified", Text::BoardUnverified},
    {"bad_name", Text::BoardBadName},
    {"too_many_uploads", Text::BoardTooManyUploads},
    {"busy", Text::BoardBusy},
    {"too_slow", Text::BoardTooSlow},
    {"store_full", Text::BoardStoreFull},
    {"store_unavailable", Text::BoardStoreUnavailable},
    {"no_such_run", Text::BoardNoSuchRun},
    {"bad_page", Text::BoardBadPage},
};
// Checks the number of entries (BadPage is 14, so 15), not their order: a new text needs the same
// position in both lists, and BadPage has to stay the last.
static_assert(std::size(kWords) == static_cast<size_t>(BoardText::BadPage) + 1,
              "words for every text");

// The number a text names, from where that fact is kept.
TextValue NumberIn(BoardText text) {
  switch (text) {
    case BoardText::TooLarge:
      return {"mib", std::to_string(kLargestRecording / (1024 * 1024))};
    case BoardText::TooLong:
      return {"minutes", std::to_string(kLongestVerifiedGameMs / 60000)};
    case BoardText::BadName:
      return {"characters", std::to_string(kLongestRunName)};
    case BoardText::BadPage:
      return {"limit", std::to_string(kLongestPage)};
    // The other texts name no number; TextOf passes this empty value on all the same.
    default:
      return {};
  }
}

}  // namespace

Language LanguageOf(const std::string& acceptLanguage) {
  // The range of the highest weight; the first of equals.
  std::string best;
  double bestWeight = 0;
  std::istringstream ranges(acceptLanguage);
  for (std::string range; std::getline(ranges, range, ',');) {
    double weight = 1;
    if (const size_t q = range.find(";q="); q != std::string::npos) {
      weight = std::strtod(range.c_str() + q + 3, nullptr);
      range.resize(q);
    }
    std::string tag;
    for (char c : range) {
      if (c != ' ' && c != '\t')
        tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Strictly greater, so the first of equals stays and a range of weight 0 is never taken. For
    // "fr;q=0.5, DE", fr is taken at 0.5 and then de at 1. If nothing is taken, best stays empty
    // and LanguageOfTag decides.
    if (!tag.empty() && weight > bestWeight) {
      best = tag;
      bestWeight = weight;
    }
  }
  return LanguageOfTag(best);
}

const char* LanguageTag(Language language) { return language == Language::German ? "de" : "en"; }

std::string TextOf(BoardText text, Language language) {
  return TextOf(kWords[static_cast<int>(text)].Words, language, {NumberIn(text)});
}

const char* CodeOf(BoardText text) { return kWords[static_cast<int>(text)].Code; }

}  // namespace wellenfloh
