#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace wellenfloh {

// Writes a file so that nobody ever sees half of it: into a temporary file
// beside it, flushed to the disk, then renamed into place. write fills the
// open file and says whether it managed. On failure nothing is left behind,
// and error and errno say why (EEXIST: the file is there and is kept).
enum class Existing { Replace, Keep };
bool WriteFileSafely(const std::string& path, Existing existing,
                     const std::function<bool(std::FILE*)>& write, std::string& error);

// Reads the whole of a regular file of at most limit bytes, and never waits
// for a writer: a named pipe or a device under the name is refused, not
// opened for good. The caller words the trouble; failure is errno's for
// Open and Read.
enum class ReadTrouble { None, Open, Directory, NotRegular, TooLarge, Read };
ReadTrouble ReadWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                          int& failure);
// The trouble in a few words ("it is a directory", the system's words for
// Open and Read), with tooLarge's for TooLarge.
std::string ReadTroubleWords(ReadTrouble trouble, int failure, const char* tooLarge);

// Opens path to write from its start, as fopen(path, "wb") does, but never
// waits for the reader of a named pipe: a pipe that nobody reads is refused
// (ENXIO). nullptr with errno on failure.
std::FILE* OpenOutputFile(const std::string& path);
// The words for OpenOutputFile's failure errno.
std::string OutputTroubleWords(int failure);

// Creates dir and the folders above it that are missing, for the user alone.
bool MakeFolders(const std::string& dir, std::string& error);

}  // namespace wellenfloh
