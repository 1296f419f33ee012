#pragma once

#include <string>

#include "machines/shared/texts.h"

namespace wellenfloh {

// What the board tells an uploader or a reader went wrong, in German or in
// English (the machine's catalogue holds the words).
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

// German where the client prefers it or says nothing (or only "*"), English
// for any other language, by an Accept-Language header's weights.
Language LanguageOf(const std::string& acceptLanguage);
// The language's tag, for Content-Language.
const char* LanguageTag(Language language);

std::string TextOf(BoardText text, Language language);
// The text's name, for a program to tell refusals apart ("too_large").
const char* CodeOf(BoardText text);

}  // namespace wellenfloh
