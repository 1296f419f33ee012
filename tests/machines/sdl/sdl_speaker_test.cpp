// The sound server's buffer grows to its largest at once when the sound ran
// dry and comes back down only slowly, and only while the speaker is off.

#include "machines/sdl/sdl_speaker.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

constexpr int64_t kBlock = 2667;
constexpr int64_t kCalm = ServerBuffer::kCalmMicros;

TEST(ServerBuffer, ARequestLaterThanTheStreamHoldsRanDry) {
  const ServerBuffer buffer(0);
  EXPECT_EQ(buffer.Ms(), ServerBuffer::kSmallestMs);
  // Half of the buffer is the stream's, the rest the sound card's.
  const int64_t holds = kBlock + ServerBuffer::kSmallestMs * 500;
  EXPECT_FALSE(buffer.RanDry(1000000, 1000000 + kBlock, kBlock));
  EXPECT_FALSE(buffer.RanDry(1000000, 1000000 + holds, kBlock));
  EXPECT_TRUE(buffer.RanDry(1000000, 1000000 + holds + 1, kBlock));
}

TEST(ServerBuffer, GrowsWhenDryAndHalvesAfterCalmWithTheSpeakerOff) {
  struct Step {
    int64_t At;
    bool Dry, Off;
    bool Changed;
    int Ms;
  };
  ServerBuffer buffer(0);
  const Step steps[] = {
      {1, false, true, false, 8},              // calm is not yet long
      {2, true, false, true, 32},              // dry: the largest at once, speaker on or off
      {3, true, true, false, 32},              //
      {kCalm + 3, false, true, false, 32},     // the last dry spell restarts the calm
      {kCalm + 4, false, false, false, 32},    // calm, but a tone sounds
      {kCalm + 4, false, true, true, 16},      // calm and the speaker off
      {kCalm + 5, false, true, false, 16},     // each halving restarts the calm
      {2 * kCalm + 5, false, true, true, 8},   //
      {4 * kCalm + 5, false, true, false, 8},  // no smaller than the smallest
      {4 * kCalm + 6, true, false, true, 32},  //
  };
  for (const Step& step : steps) {
    EXPECT_EQ(buffer.Fit(step.At, step.Dry, step.Off), step.Changed) << step.At;
    EXPECT_EQ(buffer.Ms(), step.Ms) << step.At;
  }
}

}  // namespace
}  // namespace wellenfloh
