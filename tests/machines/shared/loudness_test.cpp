#include "machines/shared/loudness.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

// Steps of 10 within 0 to 100, each louder than the one below; the default
// well below the old full level of a quarter of full scale; mute silent and
// ended by either step.
TEST(Loudness, StepsByTensWithinTheRangeAndMuteIsSilent) {
  Loudness loudness;
  EXPECT_EQ(loudness.Mark(), "Lautstärke 50 %");
  EXPECT_LT(loudness.Level(), 0.125f);
  EXPECT_GT(loudness.Level(), 0.05f);
  float below = -1;
  for (int i = 0; i < 12; ++i) loudness.Softer();
  EXPECT_EQ(loudness.Percent, 0);
  EXPECT_EQ(loudness.Level(), 0);
  for (int percent = 10; percent <= 100; percent += 10) {
    loudness.Louder();
    EXPECT_EQ(loudness.Percent, percent);
    EXPECT_GT(loudness.Level(), below);
    below = loudness.Level();
  }
  loudness.Louder();
  EXPECT_EQ(loudness.Percent, 100);
  EXPECT_LT(loudness.Level(), 1);

  loudness.ToggleMute();
  EXPECT_EQ(loudness.Level(), 0);
  EXPECT_EQ(loudness.Mark(), "Ton aus");
  loudness.Softer();
  EXPECT_FALSE(loudness.Muted);
  EXPECT_EQ(loudness.Mark(), "Lautstärke 90 %");

  Loudness foreign{250, false};  // a percent from a settings file, out of range
  EXPECT_EQ(foreign.Mark(), "Lautstärke 100 %");
  EXPECT_LT(foreign.Level(), 1);
}

}  // namespace
}  // namespace wellenfloh
