#include "programs/wellenfloh_options.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(WellenflohOptions, TakesRecordingsAndReplays) {
  WellenflohOptions options;
  std::string error;
  ASSERT_TRUE(ParseWellenflohOptions({}, options, error));
  EXPECT_TRUE(options.Record.empty() && options.Replay.empty());
  ASSERT_TRUE(ParseWellenflohOptions({"--record", "game.wfr"}, options, error)) << error;
  EXPECT_EQ(options.Record, "game.wfr");
  options = {};
  ASSERT_TRUE(ParseWellenflohOptions({"--replay", "game.wfr", "--speed", "100"}, options, error));
  EXPECT_EQ(options.Replay, "game.wfr");
  EXPECT_EQ(options.Speed, 100);
}

TEST(WellenflohOptions, RefusesWhatMakesNoSense) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--record"}, "--record needs a file name"},
      {{"--record", ""}, "--record needs a file name, not \"\""},
      {{"--replay", "a", "--speed", "0"}, "--speed needs a whole number from 1 to 100, not \"0\""},
      {{"--replay", "a", "--speed", "101"}, "--speed needs a whole number from 1 to 100, not \"101\""},
      {{"--replay", "a", "--speed", "2x"}, "--speed needs a whole number from 1 to 100, not \"2x\""},
      {{"--speed", "2"}, "--speed is for --replay"},
      {{"--record", "a", "--replay", "b"}, "--record and --replay do not go together"},
      {{"game.wfr"}, "unknown option \"game.wfr\""},
  };
  for (const auto& [args, message] : bad) {
    WellenflohOptions options;
    std::string error;
    EXPECT_FALSE(ParseWellenflohOptions(args, options, error)) << args[0];
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace wellenfloh
