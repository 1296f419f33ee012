/*
 * Looks up the user's shell folders and returns their paths with forward slashes, empty if the
 * lookup fails.
 */
#include "machines/desktop/user_dirs.h"

#include <shlobj.h>
#include <windows.h>

#include "pc/wide_text.h"

namespace wellenfloh {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path) == S_OK) folder = Narrowed(path);
  // The shell's buffer is the caller's to free even when the call failed; freeing null does
  // nothing.
  CoTaskMemFree(path);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  return folder;
}

}  // namespace

std::string ConfigHome() { return KnownFolder(FOLDERID_RoamingAppData); }

std::string PicturesDir() { return KnownFolder(FOLDERID_Pictures); }

std::string DocumentsDir() { return KnownFolder(FOLDERID_Documents); }

}  // namespace wellenfloh
