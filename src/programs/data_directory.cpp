#include "programs/data_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>

#include "pc/dos_file.h"

namespace wellenfloh {
namespace {

// The build names the data folder relative to the programs' folder.
constexpr const char* kDataFromPrograms = WELLENFLOH_DATA_FROM_PROGRAMS;

// The folder of the running program's file, links resolved; empty if the
// system does not say.
std::string ProgramFolder() {
  std::array<char, 4096> path{};
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  const std::string program(path.data(), static_cast<size_t>(n));
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string{} : program.substr(0, slash + 1);
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string InstalledDataDirectory() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  const std::string data = folder + kDataFromPrograms;
  return IsDirectory(data) ? data : std::string{};
}

void UseInstalledDataDirectory() { SetFileDirectory(InstalledDataDirectory()); }

}  // namespace wellenfloh
