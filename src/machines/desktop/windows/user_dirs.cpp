#include "machines/desktop/user_dirs.h"

#include <shlobj.h>
#include <windows.h>

#include "pc/wide_text.h"

namespace wellenfloh {
namespace {

// The shell makes a missing folder where the user has it, or where it is
// by default.
std::string KnownFolder(REFKNOWNFOLDERID id, Missing missing) {
  wchar_t* path = nullptr;
  std::string folder;
  const DWORD flags = missing == Missing::Make ? KF_FLAG_CREATE : KF_FLAG_DEFAULT;
  if (SHGetKnownFolderPath(id, flags, nullptr, &path) == S_OK) folder = Narrowed(path);
  CoTaskMemFree(path);
  for (char& c : folder) c = c == '\\' ? '/' : c;
  return folder;
}

}  // namespace

std::string ConfigHome() { return KnownFolder(FOLDERID_RoamingAppData, Missing::Leave); }

std::string DataHome() { return KnownFolder(FOLDERID_LocalAppData, Missing::Leave); }

std::string PicturesDir(Missing missing) { return KnownFolder(FOLDERID_Pictures, missing); }

std::string DocumentsDir(Missing missing) { return KnownFolder(FOLDERID_Documents, missing); }

Language UserLanguage() { return LanguageOfWindowsUi(GetUserDefaultUILanguage()); }

}  // namespace wellenfloh
