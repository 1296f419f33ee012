#include "machines/desktop/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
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
// still at work (one in another container has a number that is no process
// here), not one just made, nor anything else.
TEST(SafeFile, AWriteRemovesWhatAKilledWriterLeft) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.Path();
  const std::string dead = std::to_string(DeadProcess());
  const std::string stray = ".wellenfloh-" + dead + "-a1B2c3";
  const std::string elsewhere = ".wellenfloh-" + dead + "-d4E5f6";
  const std::string fresh = ".wellenfloh-" + dead + "-g7H8i9";
  const std::vector<std::string> kept = {elsewhere, fresh, ".wellenfloh-x-abcdef", ".wellenfloh-",
                                         "settings.old"};
  std::ofstream(folder / stray) << "half";
  for (const std::string& name : kept) std::ofstream(folder / name) << "mine";
  for (const std::string& name : {stray, elsewhere}) {
    std::filesystem::last_write_time(
        folder / name, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
  }
  // The other container's writer holds its file open, and so locked.
  const int writer = ::open((folder / elsewhere).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  std::string error;
  ASSERT_TRUE(WriteFileSafely(
      (folder / "settings").string(), Existing::Replace,
      [](std::FILE* file) { return std::fputs("volume = 60\n", file) >= 0; }, error))
      << error;
  ::close(writer);
  EXPECT_FALSE(std::filesystem::exists(folder / stray));
  for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(folder / "settings"));
}

}  // namespace
}  // namespace wellenfloh
