#include "machines/desktop/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"

#include "machines/desktop/posix/xdg_user_dirs.h"

namespace wellenfloh {
namespace {

// user-dirs.dirs names a dozen folders; anything far longer is not one.
constexpr size_t kLongestUserDirs = 64 * 1024;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

std::string Home() {
  std::string home = Environment("HOME");
  if (IsAbsolute(home)) return home;
  if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && IsAbsolute(user->pw_dir)) {
    return user->pw_dir;
  }
  return "";
}

}  // namespace

std::string ConfigHome() {
  // A relative path is to be ignored, as the base directory convention says.
  if (std::string config = Environment("XDG_CONFIG_HOME"); IsAbsolute(config)) return config;
  const std::string home = Home();
  return home.empty() ? "" : home + "/.config";
}

std::string DataHome() {
  if (std::string data = Environment("XDG_DATA_HOME"); IsAbsolute(data)) return data;
  const std::string home = Home();
  return home.empty() ? "" : home + "/.local/share";
}

std::string UserDirFromLine(const std::string& line, const std::string& name,
                            const std::string& home) {
  const std::string start = name + "=\"";
  if (line.compare(0, start.size(), start) != 0 || line.size() < start.size() + 1 ||
      line.back() != '"') {
    return "";
  }
  std::string path = line.substr(start.size(), line.size() - start.size() - 1);
  // Inside the quotes a backslash escapes the next character.
  std::string plain;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' && i + 1 < path.size()) ++i;
    plain += path[i];
  }
  if (plain.compare(0, 5, "$HOME") == 0 && (plain.size() == 5 || plain[5] == '/')) {
    return home.empty() ? "" : home + plain.substr(5);
  }
  return IsAbsolute(plain) ? plain : "";
}

namespace {

// The user directory called name (XDG_..._DIR), else ~/fallback.
std::string FoundUserDir(const char* name, const char* fallback) {
  if (std::string dir = Environment(name); IsAbsolute(dir)) return dir;
  const std::string home = Home();
  const std::string config = ConfigHome();
  std::string found;
  if (!config.empty()) {
    // Read whole, so that a named pipe under the name cannot hold the
    // screenshot up: it is no user-dirs.dirs.
    std::vector<uint8_t> bytes;
    int failure = 0;
    ReadWholeFile(config + "/user-dirs.dirs", kLongestUserDirs, bytes, failure);
    std::istringstream dirs(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(dirs, line);) {
      if (std::string dir = UserDirFromLine(line, name, home); !dir.empty()) {
        found = dir;
      }
    }
  }
  if (!found.empty()) return found;
  return home.empty() ? "" : home + "/" + fallback;
}

// A folder that cannot be made is left to the file saved there to tell.
std::string UserDir(const char* name, const char* fallback, Missing missing) {
  const std::string dir = FoundUserDir(name, fallback);
  std::string error;
  if (missing == Missing::Make && !dir.empty() && !IsFolder(dir)) MakeFolders(dir, error);
  return dir;
}

}  // namespace

std::string PicturesDir(Missing missing) {
  return UserDir("XDG_PICTURES_DIR", "Pictures", missing);
}

std::string DocumentsDir(Missing missing) {
  return UserDir("XDG_DOCUMENTS_DIR", "Documents", missing);
}

Language UserLanguage() {
  return LanguageOfLocale(Environment("LC_ALL"), Environment("LC_MESSAGES"), Environment("LANG"));
}

}  // namespace wellenfloh
