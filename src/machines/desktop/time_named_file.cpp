#include "machines/desktop/time_named_file.h"

#include <cerrno>

#include "machines/desktop/safe_file.h"
#include "machines/shared/saved_files.h"

namespace wellenfloh {
namespace {

// Files saved within one second get a number; past this many something is
// wrong with the folder.
constexpr int kMostFilesASecond = 100;

// Why a file was not saved, in a few words; anything else is a write error.
struct Trouble {
  int Errno;
  Text Words;
};
constexpr Trouble kTroubles[] = {
    {ENOSPC, Text::DiskFull},
#ifdef EDQUOT  // Windows tells a full quota as a full disk
    {EDQUOT, Text::DiskFull},
#endif
    {ENOENT, Text::FolderMissing},     {ENOTDIR, Text::FolderMissing},
    {EACCES, Text::NoWritePermission}, {EPERM, Text::NoWritePermission},
    {EROFS, Text::DiskReadOnly},       {EEXIST, Text::TooManyInOneSecond},
};

}  // namespace

std::optional<std::string> SaveTimeNamedFile(const std::string& folder, const std::tm& when,
                                             const char* extension,
                                             const std::function<bool(std::FILE*)>& write,
                                             std::string& error) {
  if (folder.empty()) {
    error = "no folder to save in";
    errno = ENOENT;
    return std::nullopt;
  }
  for (int n = 1; n <= kMostFilesASecond; ++n) {
    const std::string path = folder + "/" + SavedFileName(when, n, extension);
    if (WriteFileSafely(path, Existing::Keep, write, error)) return path;
    if (errno != EEXIST) return std::nullopt;
  }
  error = "too many files in one second";
  return std::nullopt;
}

std::string SavedNote(SavedKind what, const std::optional<std::string>& path, int failure) {
  if (path) {
    const size_t slash = path->rfind('/');
    const std::string folder = path->substr(0, slash);
    return SavedNote(what, path->substr(slash + 1), folder.substr(folder.rfind('/') + 1));
  }
  for (const Trouble& trouble : kTroubles) {
    if (trouble.Errno == failure) return NotSavedNote(what, trouble.Words);
  }
  return NotSavedNote(what, Text::WriteFailed);
}

}  // namespace wellenfloh
