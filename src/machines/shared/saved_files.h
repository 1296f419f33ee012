#pragma once

#include <ctime>
#include <string>

namespace wellenfloh {

// The name of a file the machine saves for the player, after the time it
// was saved: wellenfloh-2026-12-24_17-05-09.png for number 1, then -2, -3,
// ... for more within the same second.
std::string SavedFileName(const std::tm& when, int number, const char* extension);

// The note over the picture on what ("Bild", "Aufnahme") saved as name, in
// the game's language; in folder (its last name) where the player looks for
// it there.
std::string SavedNote(const char* what, const std::string& name, const std::string& folder = {});

// The local time now, as files are named after it.
std::tm LocalTimeNow();

// The note on the save key in a replay, which is never recorded again.
inline constexpr char kNothingRecordedNote[] = "Keine Aufnahme: dies ist eine Wiedergabe";

}  // namespace wellenfloh
