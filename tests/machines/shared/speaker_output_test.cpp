#include "machines/shared/speaker_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace wellenfloh {
namespace {

constexpr int kRate = 48000;
constexpr int64_t kLatency = 20000;
constexpr size_t kBlock = 480;  // 10 ms

// The loudest sample of what is played from 50 ms after micros (past the
// latency and a fade) to 250 ms, asked for a block at a time as a sound card
// does.
float PeakFrom(SpeakerOutput& output, int64_t micros) {
  float peak = 0;
  std::vector<float> block(kBlock);
  for (int n = 0; n < 25; ++n) {
    output.Fill(micros + n * 10000, block.data(), block.size());
    if (n < 5) continue;
    for (float s : block) peak = std::max(peak, std::abs(s));
  }
  return peak;
}

// What the machine did before its sound output came, and whether the output
// sounds when it comes, then after the machine goes on from a pause.
TEST(SpeakerOutput, StartsFromWhatTheMachineKept) {
  struct Case {
    const char* What;
    std::function<void(SpeakerOutput&)> Before;
    bool SoundsAtStart, SoundsAfterResume;
  };
  const Case cases[] = {
      {"a tone", [](SpeakerOutput& o) { o.Set(0, 440); }, true, true},
      {"a tone, then silence",
       [](SpeakerOutput& o) {
         o.Set(0, 440);
         o.Set(100, 0);
       },
       false, false},
      {"a tone in a pause",
       [](SpeakerOutput& o) {
         o.Set(0, 440);
         o.Pause();
       },
       false, true},
      {"a tone, muted",
       [](SpeakerOutput& o) {
         o.Set(0, 440);
         o.SetLevel(0);
       },
       false, false},
  };
  for (const Case& c : cases) {
    SpeakerOutput output;
    output.SetLevel(0.1f);
    c.Before(output);
    EXPECT_FALSE(output.Started());
    output.Start(kRate, kLatency, 1000000);
    ASSERT_TRUE(output.Started());
    EXPECT_EQ(PeakFrom(output, 1000000) > 0.01f, c.SoundsAtStart) << c.What;
    output.Pause();
    EXPECT_LT(PeakFrom(output, 2000000), 1e-4f) << c.What;
    output.Resume(3000000);
    EXPECT_EQ(PeakFrom(output, 3000000) > 0.01f, c.SoundsAfterResume) << c.What;
  }
}

// An output that went away leaves the tone with the machine; the next one
// sounds it.
TEST(SpeakerOutput, AnOutputThatComesBackSoundsTheToneAgain) {
  SpeakerOutput output;
  output.SetLevel(0.1f);
  output.Start(kRate, kLatency, 0);
  output.Set(0, 440);
  output.Stop();
  EXPECT_FALSE(output.Started());
  output.Set(500000, 880);
  output.Start(kRate, kLatency, 1000000);
  EXPECT_GT(PeakFrom(output, 1000000), 0.01f);
}

}  // namespace
}  // namespace wellenfloh
