#pragma once

#include <cstdint>
#include <string>

namespace wellenfloh {

// The file operations whose form differs between POSIX systems and Windows,
// on descriptors of the C library: paths in UTF-8, failures in errno.

// Opens a file to read, never waiting for the writer of a named pipe; a
// folder gives EISDIR where the system opens none.
int OpenToRead(const std::string& path);
// Opens a file to write from its start, never waiting for the reader of a
// named pipe; regular says whether it is a file of its own on the disk.
int OpenToWrite(const std::string& path, bool& regular);
// A new empty file beside path, with a name of its own (put in temporary),
// open to write and locked while it is open, so that another writer's
// clean-up, which removes what a killed writer left, keeps it; mode is that
// of any new file of the user.
int CreateFileBeside(const std::string& path, std::string& temporary);
// What was written reaches the disk before the call returns.
bool SyncToDisk(int fd);
// Renames from to to, replacing a file that is there, in one step; the
// rename reaches the disk before the call returns.
bool RenameReplacing(const std::string& from, const std::string& to);
// Renames from to to unless to is there (then EEXIST), as RenameReplacing.
bool RenameKeeping(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// The file a link at path leads to, through every link on the way; path
// itself where there is no link (or a loop of them).
std::string LinkTarget(const std::string& path);
bool IsFolder(const std::string& path);
// The bytes the user may still write in the folder of path; UINT64_MAX if
// the system does not say.
uint64_t FreeSpaceBeside(const std::string& path);
// Whether what stands at path is neither a file, nor a link, nor a folder:
// a device or a pipe.
bool IsDeviceOrPipe(const std::string& path);

// The folder of the running program's file, links resolved, ending in a
// separator; empty if the system does not say.
std::string ProgramFolder();

}  // namespace wellenfloh
