#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace wellenfloh {

// Writes a file so that nobody ever sees half of it: into a temporary file
// beside it, flushed to the disk, then renamed into place. write fills the
// open file and says whether it managed. On failure nothing is left behind,
// and error and errno say why (EEXIST: the file is there and is kept).
enum class Existing { Replace, Keep };
bool WriteFileSafely(const std::string& path, Existing existing,
                     const std::function<bool(std::FILE*)>& write, std::string& error);

// Creates dir and the folders above it that are missing, for the user alone.
bool MakeFolders(const std::string& dir, std::string& error);

}  // namespace wellenfloh
