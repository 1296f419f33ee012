#pragma once

namespace wellenfloh {

// Where the window keeps the player's files, as --help says it: the
// system's own folders, in lines of at most 79 columns.
extern const char kUserFilesHelp[];

}  // namespace wellenfloh
