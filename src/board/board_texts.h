#pragma once

#include <string>

namespace wellenfloh {

// What the board tells an uploader or a reader went wrong, in German or in
// English.
enum class BoardText {
  NotARecording,
  TooLarge,
  Departed,
  CutShort,
  TooLong,
  Unfinished,
  Unverified,
  BadName,
  TooManyUploads,
  Busy,
  TooSlow,
  StoreFull,
  StoreUnavailable,
  NoSuchRun,
  BadPage,
};

enum class BoardLanguage { German, English };

// German where the client prefers it or says nothing (or only "*"), English
// for any other language, by an Accept-Language header's weights.
BoardLanguage LanguageOf(const std::string& acceptLanguage);
// The language's tag, for Content-Language.
const char* LanguageTag(BoardLanguage language);

std::string TextOf(BoardText text, BoardLanguage language);
// The text's name, for a program to tell refusals apart ("too_large").
const char* CodeOf(BoardText text);

}  // namespace wellenfloh
