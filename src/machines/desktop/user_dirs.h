#pragma once

#include <string>

namespace wellenfloh {

// The folders of the desktop user that a machine keeps its own files in, as
// the XDG base and user directory conventions name them. Empty if there is
// no home to be found.

// $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigHome();

// The user's pictures folder: XDG_PICTURES_DIR from the environment, else
// from user-dirs.dirs in the config home, else ~/Pictures.
std::string PicturesDir();
// The user's documents folder, the same way: XDG_DOCUMENTS_DIR, else
// ~/Documents.
std::string DocumentsDir();

// The value of an XDG_*_DIR line of user-dirs.dirs ("$HOME/..." or an
// absolute path, in double quotes), with $HOME put in; empty if the line is
// none such. Exposed for the tests.
std::string UserDirFromLine(const std::string& line, const std::string& name,
                            const std::string& home);

}  // namespace wellenfloh
