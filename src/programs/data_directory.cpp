#include "programs/data_directory.h"

#include "machines/desktop/file_system.h"
#include "pc/dos_file.h"

namespace wellenfloh {
namespace {

// The build names the data folder relative to the programs' folder.
constexpr const char* kDataFromPrograms = WELLENFLOH_DATA_FROM_PROGRAMS;

}  // namespace

std::string InstalledDataDirectory() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  const std::string data = folder + kDataFromPrograms;
  return IsFolder(data) ? data : std::string{};
}

void UseInstalledDataDirectory() { SetFileDirectory(InstalledDataDirectory()); }

}  // namespace wellenfloh
