/*
 * Holds the --help paragraph on the player's files for systems with XDG folders; WellenflohHelp
 * prints it just before the exit codes.
 */
#include "programs/user_files_help.h"

namespace wellenfloh {

const char kUserFilesHelp[] =
    "Ctrl+S saves pictures into the pictures folder ($XDG_PICTURES_DIR, else the\n"
    "one ~/.config/user-dirs.dirs names, else ~/Pictures), Ctrl+A recordings into\n"
    "the documents folder (the same way, else ~/Documents); a missing one is made.\n"
    "Settings changed while playing are remembered in\n"
    "$XDG_CONFIG_HOME/wellenfloh/settings (else ~/.config/wellenfloh/settings).\n";

}  // namespace wellenfloh
