#pragma once

#include <string>

namespace wellenfloh {

// The value of an XDG_*_DIR line of user-dirs.dirs ("$HOME/..." or an
// absolute path, in double quotes), with $HOME put in; empty if the line is
// none such. Exposed for the tests.
std::string UserDirFromLine(const std::string& line, const std::string& name,
                            const std::string& home);

}  // namespace wellenfloh
