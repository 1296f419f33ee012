#pragma once

#include <ctime>
#include <string>

#include "machines/shared/texts.h"

namespace wellenfloh {

// The name of a file the machine saves for the player, after the time it
// was saved: wellenfloh-2026-12-24_17-05-09.png for number 1, then -2, -3,
// ... for more within the same second.
std::string SavedFileName(const std::tm& when, int number, const char* extension);

// What the machine saves for the player.
enum class SavedKind { Picture, Recording };

// The note over the picture on what was saved as name, in the player's
// language; in folder (its last name) where the player looks for it there.
std::string SavedNote(SavedKind what, const std::string& name, const std::string& folder = {});
// The note on what was not saved, and why (a few words of the catalogue's).
std::string NotSavedNote(SavedKind what, Text why);

// The local time now, as files are named after it.
std::tm LocalTimeNow();

}  // namespace wellenfloh
