#pragma once

#include <string>

#include "machines/shared/texts.h"

namespace wellenfloh {

// The folders of the desktop user that a machine keeps its own files in, as
// the system names them; with forward slashes, and empty if there is no
// such folder to be found.

// Whether a folder the player's files go to is made when it is missing,
// with the folders above it (on POSIX systems for the user alone), as it is
// before a file is saved there.
enum class Missing { Leave, Make };

// Where programs keep their settings: on POSIX systems $XDG_CONFIG_HOME,
// else ~/.config; on Windows the user's roaming application data.
std::string ConfigHome();

// Where programs keep the data they make for the user: on POSIX systems
// $XDG_DATA_HOME, else ~/.local/share; on Windows the user's local
// application data.
std::string DataHome();

// The user's pictures folder: on POSIX systems XDG_PICTURES_DIR from the
// environment, else from user-dirs.dirs in the config home, else ~/Pictures;
// on Windows the Pictures known folder.
std::string PicturesDir(Missing missing);
// The user's documents folder, the same way: XDG_DOCUMENTS_DIR, else
// ~/Documents; on Windows the Documents known folder.
std::string DocumentsDir(Missing missing);

// The desktop user's language, as the system tells it: on POSIX systems the
// locale of LC_ALL, LC_MESSAGES or LANG; on Windows the language of the
// user interface.
Language UserLanguage();

}  // namespace wellenfloh
