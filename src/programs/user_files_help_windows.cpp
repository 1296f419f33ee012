/*
 * Holds the --help paragraph on the player's files for Windows; each doubled backslash prints as
 * one.
 */
#include "programs/user_files_help.h"

namespace wellenfloh {

const char kUserFilesHelp[] =
    "Ctrl+S saves pictures into the user's Pictures folder, Ctrl+A recordings into\n"
    "the Documents folder; a missing one is made. Settings changed while playing\n"
    "are remembered in %APPDATA%\\wellenfloh\\settings.\n";

}  // namespace wellenfloh
