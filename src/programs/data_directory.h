#pragma once

#include <string>

namespace wellenfloh {

// Where an installed game keeps its sprite files: the data folder that lies
// at its fixed place relative to the running program's own file (so the
// whole installation can move), if there is one. Empty otherwise, as in the
// build tree: the game then opens its files in the current directory.
std::string InstalledDataDirectory();

// Opens the game's files in InstalledDataDirectory() when there is one.
void UseInstalledDataDirectory();

}  // namespace wellenfloh
