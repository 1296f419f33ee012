#include "machines/desktop/safe_file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_machine.h"

namespace wellenfloh {
namespace {

pid_t DeadProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A writer killed before it could clean up leaves its temporary file; the
// next write beside it removes that, and only that: not the file of a writer
// still at work, nor anything else.
TEST(SafeFile, AWriteRemovesWhatAKilledWriterLeft) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.Path();
  const std::string stray = ".wellenfloh-" + std::to_string(DeadProcess()) + "-a1B2c3";
  const std::string busy = ".wellenfloh-" + std::to_string(::getpid()) + "-d4E5f6";
  const std::vector<std::string> kept = {busy, ".wellenfloh-x-abcdef", ".wellenfloh-",
                                         "settings.old"};
  std::ofstream(folder / stray) << "half";
  for (const std::string& name : kept) std::ofstream(folder / name) << "mine";
  std::string error;
  ASSERT_TRUE(WriteFileSafely(
      (folder / "settings").string(), Existing::Replace,
      [](std::FILE* file) { return std::fputs("volume = 60\n", file) >= 0; }, error))
      << error;
  EXPECT_FALSE(std::filesystem::exists(folder / stray));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(folder / "settings"));
}

}  // namespace
}  // namespace wellenfloh
