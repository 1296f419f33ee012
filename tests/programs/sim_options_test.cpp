#include "programs/sim_options.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(SimOptions, KeyScriptsNameEveryKeyOfTheGame) {
  std::vector<HeadlessBackend::TimedKeystroke> keys;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("0:Enter 0:Esc 5:Space 5:Plus 7:Minus 9:Left 9:Right\n10:Up 10:Down "
                             "11:F1 11:F10 12:K 12:ä 13:Tab 13:Backspace 14::",
                             keys, error))
      << error;
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {13, 0x1C}, {27, 0x01}, {' ', 0x39}, {'+', 0x1B}, {'-', 0x35}, {0, 'K'},  {0, 'M'},  {0, 'H'},
      {0, 'P'},   {0, 0x3B},  {0, 0x44},   {'K', 0},    {0x84, 0},   {9, 0x0F}, {8, 0x0E}, {':', 0}};
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].Key.Char, expected[i].first) << i;
    EXPECT_EQ(keys[i].Key.Scan, expected[i].second) << i;
  }
  EXPECT_EQ(keys[15].Ms, 14);
}

TEST(SimOptions, MalformedArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> bad = {
      {"--keys", "100"},      {"--keys", "x:Enter"},   {"--keys", "100:Nope"}, {"--keys", "-5:a"},
      {"--heap", "lots"},     {"--clock", "25:00:00.00"}, {"--clock", "12:00"}, {"--until"},
      {"--shot", "100"},      {"--shot", "abc:x.png"}, {"--frobnicate"},       {"--keys", "@/nonexistent"},
      {"--replay"},           {"--replay", "a.wfr", "--keys", "1:a"}, {"--replay", "a.wfr", "--clock", "12:00:00.00"},
      {"--replay", "a.wfr", "--no-display"}, {"--replay", "a.wfr", "--record", "b.wfr"},
  };
  for (const auto& args : bad) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, options, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(SimOptions, ParsesARealCommandLine) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--keys", "500:Enter", "--heap", "60000", "--clock", "23:59:00.00",
                               "--until", "9000", "--shot", "2000:a.png", "--shot", "3000:b.png",
                               "--final-shot", "end.png", "--sound-log", "s.log", "--trace", "t.jsonl",
                               "--no-display"},
                              options, error))
      << error;
  EXPECT_EQ(options.HeapBytes, 60000u);
  EXPECT_EQ(options.Machine.StartTimeOfDayMicros, (23 * 3600 + 59 * 60) * 1000000LL);
  EXPECT_EQ(options.Machine.UntilMs, 9000);
  ASSERT_EQ(options.Shots.size(), 2u);
  EXPECT_EQ(options.Shots[1].File, "b.png");
  EXPECT_FALSE(options.Machine.DisplayAvailable);
  EXPECT_FALSE(options.Machine.BoundMs);
}

TEST(SimOptions, ARunWithoutUntilIsBoundUnlessItReplays) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--record", "a.wfr"}, options, error)) << error;
  EXPECT_EQ(options.Machine.BoundMs, kSimBoundMs);
  EXPECT_EQ(options.Record, "a.wfr");
  options = {};
  ASSERT_TRUE(ParseSimOptions({"--replay", "a.wfr", "--trace", "t"}, options, error)) << error;
  EXPECT_EQ(options.Replay, "a.wfr");
  EXPECT_FALSE(options.Machine.BoundMs);
}

}  // namespace
}  // namespace wellenfloh
