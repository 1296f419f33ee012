#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "machines/shared/saved_files.h"

namespace wellenfloh {

// A new file in folder named by the time it was made, as
// wellenfloh-2026-12-24_17-05-09.png for extension "png" (then -2, -3, ...
// within the same second), filled by write. Never replaces a file and never
// leaves half a file. The path it was written to, or nothing with why in
// error and errno.
std::optional<std::string> SaveTimeNamedFile(const std::string& folder, const std::tm& when,
                                             const char* extension,
                                             const std::function<bool(std::FILE*)>& write,
                                             std::string& error);

// The window's note on a file it saved, in the player's language: what was
// saved in which folder under the file's name, or (with no path) why not,
// from the errno of the failure.
std::string SavedNote(SavedKind what, const std::optional<std::string>& path, int failure);

}  // namespace wellenfloh
