#include "machines/shared/pausable_time.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

// Two pauses: the machine's time stands in each, goes on from where it
// stood, and a wait for a machine time lasts as much longer as they did; a
// second Pause or Resume changes nothing.
TEST(PausableTime, StandsInEveryPauseAndGoesOnWhereItStood) {
  PausableTime time;
  EXPECT_EQ(time.Now(1000), 1000);
  time.Pause(1000);
  time.Pause(1500);
  EXPECT_TRUE(time.Paused());
  EXPECT_EQ(time.Now(4000), 1000);
  time.Resume(4000);
  time.Resume(4500);
  EXPECT_FALSE(time.Paused());
  EXPECT_EQ(time.Now(5000), 2000);
  EXPECT_EQ(time.RealAt(2500), 5500);

  time.Pause(6000);  // at machine time 3000
  time.Resume(10000);
  EXPECT_EQ(time.Now(10000), 3000);
  EXPECT_EQ(time.RealAt(3500), 10500);
}

}  // namespace
}  // namespace wellenfloh
