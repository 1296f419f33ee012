#include "programs/frame_trace.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "machines/headless/headless_backend.h"

namespace wellenfloh {
namespace {

// A full disk ends the trace with one line on stderr; the run goes on.
TEST(FrameTrace, AFullDiskEndsTheTraceWithOneLine) {
  HeadlessBackend clock({});
  testing::internal::CaptureStderr();
  {
    FrameTrace trace(clock);
    ASSERT_TRUE(trace.Open("/dev/full", "wellenfloh-sim"));
    for (int16_t frame = 1; frame <= 3; ++frame) trace.FrameEnded("menu", frame);
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("wellenfloh-sim: cannot write /dev/full (No space left on device)", 0), 0u)
      << said;
}

}  // namespace
}  // namespace wellenfloh
