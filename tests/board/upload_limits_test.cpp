// Each client may upload a burst, then one upload every interval; clients
// do not share their allowance.

#include "board/upload_limits.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

using namespace std::chrono_literals;

TEST(UploadLimits, GiveEachClientABurstThenOneUploadAnInterval) {
  UploadLimits limits(3, 10s);
  const UploadLimits::Clock::time_point start{};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits.Take("a", start)) << i;
  EXPECT_FALSE(limits.Take("a", start));
  EXPECT_TRUE(limits.Take("b", start));
  EXPECT_FALSE(limits.Take("a", start + 9s));
  EXPECT_TRUE(limits.Take("a", start + 10s));
  EXPECT_FALSE(limits.Take("a", start + 10s));
  // A client away long enough has its whole burst again.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limits.Take("a", start + 60s)) << i;
}

}  // namespace
}  // namespace wellenfloh
