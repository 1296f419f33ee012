#include "timing/background_tune.h"

#include <gtest/gtest.h>

#include <set>

#include "pc/services.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

using test::TestMachine;

// What one step does to the speaker, starting from a sounding 391 Hz: the
// changes, with the time of each relative to the start of the step.
std::vector<std::pair<double, uint16_t>> Step(int16_t n) {
  TestMachine t;
  Sound(391);
  TuneStep(n);
  auto log = t.Speaker();
  log.erase(log.begin());
  return log;
}

TEST(TuneStep, EveryStepOfTheMelody) {
  using Log = std::vector<std::pair<double, uint16_t>>;
  const uint16_t hz[44] = {0,   391, 391, 522, 522, 522, 439, 522, 493, 493, 493,
                           493, 391, 391, 522, 522, 522, 522, 439, 522, 493, 493,
                           493, 493, 391, 391, 439, 439, 439, 439, 329, 439, 391,
                           391, 391, 391, 439, 493, 522, 0,   0,   0,   391, 391};
  const std::set<int> ties = {3, 5, 9, 11, 15, 17, 21, 23, 27, 29, 33, 35, 43};
  for (int16_t n = 1; n <= 43; ++n) {
    Log expected;
    if (!ties.count(n)) {
      expected.push_back({0, 0});  // 10 ms of silence first
      if (hz[n] != 0) expected.push_back({10, hz[n]});
    } else if (hz[n] != 391) {
      expected.push_back({0, hz[n]});  // straight on from the note before
    }
    EXPECT_EQ(Step(n), expected) << "step " << n;
  }
}

TEST(TuneStep, LargeNumbersFoldIntoTheMelodyAndZeroIsARest) {
  EXPECT_EQ(Step(1000), Step(11));
  EXPECT_EQ(Step(44), Step(1));
  EXPECT_EQ(Step(86), Step(43));
  EXPECT_EQ(Step(87), Step(1));
  const std::vector<std::pair<double, uint16_t>> silence = {{0, 0}};
  for (int16_t n : {0, 39, 40, 41}) EXPECT_EQ(Step(n), silence) << n;
}

TEST(PlayNote, FrequenciesComeFromThePitchFormula) {
  const struct {
    int16_t octave, step;
    uint16_t hz;
  } notes[] = {{3, 5, 329}, {3, 8, 391}, {3, 10, 439}, {3, 12, 493}, {4, 1, 522}};
  for (const auto& n : notes) {
    TestMachine t;
    PlayNote(n.octave, n.step);
    ASSERT_EQ(t.Speaker().size(), 1u);
    EXPECT_EQ(t.Speaker()[0].second, n.hz);
  }
}

}  // namespace
}  // namespace wellenfloh
