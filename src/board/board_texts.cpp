#include "board/board_texts.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "board/board_limits.h"
#include "board/run_name.h"
#include "machines/recording/recording_file.h"

namespace wellenfloh {
namespace {

struct Words {
  const char* Code;
  const char* German;
  const char* English;
};

// In the order of BoardText. A %d stands for the number the text names.
constexpr Words kWords[] = {
    {"not_a_recording", "Die Datei ist keine unbeschädigte WELLENFLOH-Aufnahme.",
     "The file is not an undamaged WELLENFLOH recording."},
    {"too_large", "Die Aufnahme ist größer als %d MiB.", "The recording is larger than %d MiB."},
    {"departed", "Die Wiedergabe weicht von der Aufnahme ab: der Lauf lässt sich nicht beweisen.",
     "The replay departs from the recording: the run cannot be proven."},
    {"cut_short", "Die Aufnahme endet vor dem Ende ihres Spiels.",
     "The recording ends before its game did."},
    {"too_long", "Das Spiel der Aufnahme dauert länger als %d Minuten.",
     "The recording's game lasts longer than %d minutes."},
    {"unfinished", "Die Aufnahme enthält kein zu Ende gespieltes Spiel.",
     "The recording holds no game played to its end."},
    {"unverified", "Die Aufnahme ließ sich nicht prüfen; bitte später noch einmal.",
     "The recording could not be checked; please try again later."},
    {"bad_name",
     "Der Name hat 1 bis %d Zeichen: Buchstaben, Ziffern, Satz- und Sonderzeichen und "
     "Leerzeichen, doch keines am Anfang oder Ende.",
     "A name has 1 to %d characters: letters, digits, punctuation, symbols and spaces, but no "
     "space at either end."},
    {"too_many_uploads", "Zu viele Aufnahmen von hier; bitte später noch einmal.",
     "Too many uploads from here; please try again later."},
    {"busy", "Der Server nimmt gerade zu viele Aufnahmen an; bitte gleich noch einmal.",
     "The server is taking too many uploads at once; please try again shortly."},
    {"too_slow", "Die Aufnahme kam zu langsam an.", "The recording arrived too slowly."},
    {"store_full", "Der Speicher des Servers ist voll; der Lauf ist nicht gespeichert.",
     "The server's storage is full; the run is not stored."},
    {"store_unavailable",
     "Die Datenbank des Servers ist nicht erreichbar; der Lauf ist nicht gespeichert.",
     "The server's database cannot be reached; the run is not stored."},
    {"no_such_run", "Diesen Lauf gibt es nicht.", "There is no such run."},
    {"bad_page", "offset ist eine Zahl ab 0, limit eine von 1 bis %d.",
     "offset is a number from 0, limit one from 1 to %d."},
};

// The number a text names, from where that fact is kept.
int NumberIn(BoardText text) {
  switch (text) {
    case BoardText::TooLarge:
      return static_cast<int>(kLargestRecording / (1024 * 1024));
    case BoardText::TooLong:
      return static_cast<int>(kLongestVerifiedGameMs / 60000);
    case BoardText::BadName:
      return kLongestRunName;
    case BoardText::BadPage:
      return static_cast<int>(kLongestPage);
    default:
      return 0;
  }
}

}  // namespace

BoardLanguage LanguageOf(const std::string& acceptLanguage) {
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
    if (!tag.empty() && weight > bestWeight) {
      best = tag;
      bestWeight = weight;
    }
  }
  const bool german = best.empty() || best == "*" || best == "de" || best.rfind("de-", 0) == 0;
  return german ? BoardLanguage::German : BoardLanguage::English;
}

const char* LanguageTag(BoardLanguage language) {
  return language == BoardLanguage::German ? "de" : "en";
}

std::string TextOf(BoardText text, BoardLanguage language) {
  const Words& words = kWords[static_cast<int>(text)];
  char line[512];
  std::snprintf(line, sizeof line, language == BoardLanguage::German ? words.German : words.English,
                NumberIn(text));
  return line;
}

const char* CodeOf(BoardText text) { return kWords[static_cast<int>(text)].Code; }

}  // namespace wellenfloh
