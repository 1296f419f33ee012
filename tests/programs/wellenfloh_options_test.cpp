/*
 * Checks the window program's command line in two steps: ParseWellenflohOptions turns arguments
 * into options or an exact error message, and WithOptions lays those options over the remembered
 * settings. What the command line does not mention has to keep its remembered value. Recordings
 * and replays exclude each other, and a file name alone counts as a replay.
 */
#include "programs/wellenfloh_options.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(WellenflohOptions, OptionsHoldOverTheRememberedSettings) {
  // The 40 is touched by none of the options below and has to come through each case unchanged.
  const WindowSettings remembered{true, 800, 600, 40, false, true};
  // A --window alone also turns the remembered fullscreen off. With --fullscreen beside it, in
  // either order, fullscreen stays on and the new size is still taken over. --record changes no
  // setting.
  const std::pair<std::vector<std::string>, WindowSettings> cases[] = {
      {{}, remembered},
      {{"--window", "1024x768"}, {false, 1024, 768, 40, false, true}},
      {{"--mute"}, {true, 800, 600, 40, true, true}},
      {{"--window", "640x480", "--fullscreen"}, {true, 640, 480, 40, false, true}},
      {{"--fullscreen", "--window", "640x480"}, {true, 640, 480, 40, false, true}},
      {{"--record", "game.wfr", "--mute"}, {true, 800, 600, 40, true, true}},
      {{"--pause-on-focus-loss", "no"}, {true, 800, 600, 40, false, false}},
      {{"--pause-on-focus-loss", "yes"}, {true, 800, 600, 40, false, true}},
  };
  for (const auto& [args, expected] : cases) {
    WellenflohOptions options;
    std::string error;
    ASSERT_TRUE(ParseWellenflohOptions(args, options, error)) << error;
    EXPECT_EQ(WithOptions(remembered, options), expected) << testing::PrintToString(args);
  }
  WellenflohOptions options;
  std::string error;
  // Neither option ends the parsing, so both flags are set, and it is left to the caller which one
  // goes first.
  ASSERT_TRUE(ParseWellenflohOptions({"--version", "--help"}, options, error));
  EXPECT_TRUE(options.Version && options.Help);
}

TEST(WellenflohOptions, TakesRecordingsAndReplays) {
  WellenflohOptions options;
  std::string error;
  ASSERT_TRUE(ParseWellenflohOptions({}, options, error));
  EXPECT_TRUE(options.Record.empty() && options.Replay.empty());
  ASSERT_TRUE(ParseWellenflohOptions({"--record", "game.wfr"}, options, error)) << error;
  EXPECT_EQ(options.Record, "game.wfr");
  // Starts again from blank options, so the Record of the call above cannot stand beside the
  // replay.
  options = {};
  ASSERT_TRUE(ParseWellenflohOptions(
      {"--replay", "game.wfr", "--speed", "100", "--window", "800x600"}, options, error))
      << error;
  EXPECT_EQ(options.Replay, "game.wfr");
  EXPECT_EQ(options.Speed, 100);
  EXPECT_EQ(options.Window, std::make_pair(800, 600));
  // A desktop opens a recording with its name alone.
  options = {};
  // The speed comes before the file here, so whether it has a replay to go with can be judged only
  // after all arguments are read.
  ASSERT_TRUE(ParseWellenflohOptions({"--speed", "4", "/home/a/game.wfr"}, options, error))
      << error;
  EXPECT_EQ(options.Replay, "/home/a/game.wfr");
  EXPECT_EQ(options.Speed, 4);
}

TEST(WellenflohOptions, MalformedArgumentsAreRefused) {
  // The messages are compared whole. A missing value gets the bare rule, while a wrong one, even
  // an empty one, is quoted after "not". Values must match to their last character: a trailing
  // space or "2x" is refused. Speeds 0 and 101 lie just outside the range of 1 to 100. Of two
  // recordings, the later one is named first.
  const std::pair<std::vector<std::string>, std::string> bad[] = {
      {{"--window"}, "--window needs WxH from 320x240 to 16384x16384"},
      {{"--window", "big"}, "--window needs WxH from 320x240 to 16384x16384, not \"big\""},
      {{"--window", "100x100"}, "--window needs WxH from 320x240 to 16384x16384, not \"100x100\""},
      {{"--window", "1280x960 "},
       "--window needs WxH from 320x240 to 16384x16384, not \"1280x960 \""},
      {{"--fullscreen=yes"}, "unknown option \"--fullscreen=yes\" (see --help)"},
      {{"-f"}, "unknown option \"-f\" (see --help)"},
      {{"a.wfr", "b.wfr"}, "one recording at a time: \"b.wfr\" and \"a.wfr\""},
      {{"--replay", "a.wfr", "b.wfr"}, "one recording at a time: \"b.wfr\" and \"a.wfr\""},
      {{""}, "FILE needs a file name, not \"\""},
      {{"a.wfr", "--record", "b"}, "--record and --replay do not go together"},
      {{"--pause-on-focus-loss", "maybe"}, "--pause-on-focus-loss needs yes or no, not \"maybe\""},
      {{"--record"}, "--record needs a file name"},
      {{"--record", ""}, "--record needs a file name, not \"\""},
      {{"--replay", "a", "--speed", "0"}, "--speed needs a whole number from 1 to 100, not \"0\""},
      {{"--replay", "a", "--speed", "101"},
       "--speed needs a whole number from 1 to 100, not \"101\""},
      {{"--replay", "a", "--speed", "2x"},
       "--speed needs a whole number from 1 to 100, not \"2x\""},
      {{"--speed", "2"}, "--speed is for --replay"},
      {{"--record", "a", "--replay", "b"}, "--record and --replay do not go together"},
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
