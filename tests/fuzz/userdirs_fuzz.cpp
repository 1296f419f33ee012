// Fuzz target: any bytes as user-dirs.dirs, where the window finds the
// pictures folder its screenshots go to.
//
// Whatever the file holds, the folder is an absolute path on one line: the
// home's own folder, or one a line names.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "machines/desktop/user_dirs.h"

namespace {

const char* const kHome = "/home/player";

std::string ConfigFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/wellenfloh-userdirs-fuzz-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) std::abort();
    return std::string(made);
  }();
  return folder;
}

std::string FilePath() { return ConfigFolder() + "/user-dirs.dirs"; }

void RemoveFolder() {
  ::unlink(FilePath().c_str());
  ::rmdir(ConfigFolder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("XDG_PICTURES_DIR");
  ::setenv("HOME", kHome, 1);
  ::setenv("XDG_CONFIG_HOME", ConfigFolder().c_str(), 1);
  std::atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace wellenfloh;
  std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const std::string dir = PicturesDir(Missing::Leave);
  if (dir.empty() || dir[0] != '/' || dir.find('\n') != std::string::npos) {
    std::fprintf(stderr, "userdirs fuzz: the pictures folder is \"%s\"\n", dir.c_str());
    std::abort();
  }
  return 0;
}
