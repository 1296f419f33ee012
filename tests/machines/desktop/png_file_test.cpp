#include "machines/desktop/png_file.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace wellenfloh {
namespace {

// A full disk: the write fails, and libpng's own words stay off stderr.
TEST(PngFile, FailsOnAFullDiskWithoutLibpngsText) {
  std::FILE* file = std::fopen("/dev/full", "wb");
  ASSERT_NE(file, nullptr);
  std::setvbuf(file, nullptr, _IONBF, 0);
  testing::internal::CaptureStderr();
  const bool written = WritePngRgb(file, 2, 2, std::vector<uint8_t>(12, 0x80));
  const std::string said = testing::internal::GetCapturedStderr();
  std::fclose(file);
  EXPECT_FALSE(written);
  EXPECT_EQ(said, "");
}

}  // namespace
}  // namespace wellenfloh
