/*
 * Pins down how the sim's command line becomes a SimOptions: which key names, times and
 * combinations are accepted, what they are stored as, and what is said on refusal. Each test hands
 * a list of arguments to ParseSimOptions and then looks at the options or at the error text. Key
 * scripts come either inline or from a file named after an '@', and some tests create such files
 * first. Options are reset before an object is used for another parse, so that nothing from an
 * earlier command line is left in them.
 */
#include "programs/sim_options.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_machine.h"

namespace wellenfloh {
namespace {

TEST(SimOptions, KeyScriptsNameEveryKeyOfTheGame) {
  std::vector<HeadlessBackend::TimedKeystroke> keys;
  std::string error;
  // Entries are a time in ms, a colon and a key, parted by spaces or a newline, and several may
  // share one time. The last one, "14::", shows that only the first colon separates: the key is
  // the colon itself.
  ASSERT_TRUE(
      ParseKeyScript("0:Enter 0:Esc 5:Space 5:Plus 7:Minus 9:Left 9:Right\n10:Up 10:Down "
                     "11:F1 11:F10 12:K 12:ä 13:Tab 13:Backspace 14::",
                     keys, error))
      << error;
  // Pairs of character and scan code. Keys without a character have 0 first, and the arrows' scan
  // codes are written as the letters of the same value: 'K' is 0x4B, Left. A character given as
  // itself has scan code 0, unlike the named Space or Plus. The ä arrives as UTF-8 and becomes
  // 0x84, its place in code page 437.
  const std::vector<std::pair<uint8_t, uint8_t>> expected = {
      {13, 0x1C}, {27, 0x01}, {' ', 0x39}, {'+', 0x1B}, {'-', 0x35}, {0, 'K'},
      {0, 'M'},   {0, 'H'},   {0, 'P'},    {0, 0x3B},   {0, 0x44},   {'K', 0},
      {0x84, 0},  {9, 0x0F},  {8, 0x0E},   {':', 0}};
  ASSERT_EQ(keys.size(), expected.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].Key.Char, expected[i].first) << i;
    EXPECT_EQ(keys[i].Key.Scan, expected[i].second) << i;
  }
  EXPECT_EQ(keys[15].Ms, 14);
}

TEST(SimOptions, MalformedArgumentsAreRefused) {
  // A replay refuses keys, a clock, a missing display and a second recording beside it. A file
  // name alone is refused as well, and --link takes exactly one file after its base.
  const std::vector<std::vector<std::string>> bad = {
      {"--keys", "100"},
      {"--keys", "x:Enter"},
      {"--keys", "100:Nope"},
      {"--keys", "-5:a"},
      {"--heap", "lots"},
      {"--clock", "25:00:00.00"},
      {"--clock", "12:00"},
      {"--until"},
      {"--shot", "100"},
      {"--shot", "abc:x.png"},
      {"--frobnicate"},
      {"--keys", "@/nonexistent"},
      {"--replay"},
      {"--replay", "a.wfr", "--keys", "1:a"},
      {"--replay", "a.wfr", "--clock", "12:00:00.00"},
      {"--replay", "a.wfr", "--no-display"},
      {"--replay", "a.wfr", "--record", "b.wfr"},
      {"a.wfr"},
      {"--link", "https://example.org/"},
      {"--link", "https://example.org/", "a.wfr", "b.wfr"},
  };
  for (const auto& args : bad) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions(args, options, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

// Times go up to the longest run the clock may read, and no further: past
// it the machine's microseconds would overflow.
TEST(SimOptions, TimesPastTheLongestRunAreRefusedWithTheirLimit) {
  const std::string latest = std::to_string(kLatestSimMs);
  EXPECT_EQ(kLatestSimMs * 1000, kLongestRunMicros);
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions(
      {"--until", latest, "--shot", latest + ":x.png", "--keys", latest + ":a"}, options, error))
      << error;
  EXPECT_EQ(options.Machine.UntilMs, kLatestSimMs);
  EXPECT_EQ(options.Shots[0].Ms, kLatestSimMs);
  EXPECT_EQ(options.Machine.Keys[0].Ms, kLatestSimMs);
  // One past the limit, then three sizes that break arithmetic in different places:
  // 9223372036854776 fits in 64 bits but not once multiplied by 1000, 9223372036854775807 is the
  // largest signed 64-bit value, and the twenty nines do not fit in 64 bits at all.
  for (const std::string& ms :
       {std::to_string(kLatestSimMs + 1), std::string("9223372036854776"),
        std::string("9223372036854775807"), std::string("99999999999999999999")}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--until", ms},
                                                 {"--shot", ms + ":x.png"},
                                                 {"--keys", ms + ":a"}}) {
      options = {};
      EXPECT_FALSE(ParseSimOptions(args, options, error)) << args[0] << " " << ms;
      EXPECT_NE(error.find(latest), std::string::npos) << error;
    }
  }
}

// A key script file is a regular file, read whole: anything else is refused
// at once, with why.
TEST(SimOptions, AKeyScriptThatIsNoFileIsRefusedAtOnce) {
  test::TempDir dir;
  // Opening a pipe that has no writer blocks, and /dev/zero never ends, so a parser that simply
  // opened and read these would hang the test instead of failing it.
  ASSERT_EQ(::mkfifo("pipe", 0600), 0);
  std::filesystem::create_directory("folder");
  std::ofstream("script") << "500:Enter\n1000:Esc\n";
  const std::pair<const char*, const char*> cases[] = {
      {"@folder", "cannot read key script folder: it is a directory"},
      {"@pipe", "cannot read key script pipe: it is not a regular file"},
      {"@/dev/zero", "cannot read key script /dev/zero: it is not a regular file"},
      {"@missing", "cannot read key script missing: No such file or directory"},
  };
  for (const auto& [arg, why] : cases) {
    SimOptions options;
    std::string error;
    EXPECT_FALSE(ParseSimOptions({"--keys", arg}, options, error)) << arg;
    EXPECT_EQ(error, why);
  }
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--keys", "@script"}, options, error)) << error;
  // The newline between the entries separates them, and the one at the end of the file adds no
  // third, empty entry.
  EXPECT_EQ(options.Machine.Keys.size(), 2u);
}

TEST(SimOptions, ParsesARealCommandLine) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions(
      {"--keys", "500:Enter", "--heap", "60000", "--clock", "23:59:00.00", "--until", "9000",
       "--shot", "2000:a.png", "--shot", "3000:b.png", "--final-shot", "end.png", "--sound-log",
       "s.log", "--trace", "t.jsonl", "--no-display"},
      options, error))
      << error;
  EXPECT_EQ(options.HeapBytes, 60000u);
  // 23:59 is 86340 seconds after midnight. In microseconds that no longer fits in 32 bits, hence
  // the LL.
  EXPECT_EQ(options.Machine.StartTimeOfDayMicros, (23 * 3600 + 59 * 60) * 1000000LL);
  EXPECT_EQ(options.Machine.UntilMs, 9000);
  ASSERT_EQ(options.Shots.size(), 2u);
  EXPECT_EQ(options.Shots[1].File, "b.png");
  EXPECT_FALSE(options.Machine.DisplayAvailable);
  // An explicit --until leaves BoundMs unset; the two limits are kept apart.
  EXPECT_FALSE(options.Machine.BoundMs);
  options = {};
  ASSERT_TRUE(ParseSimOptions({"--link", "https://example.org/", "a.wfr"}, options, error))
      << error;
  EXPECT_EQ(options.LinkBase, "https://example.org/");
  EXPECT_EQ(options.LinkFile, "a.wfr");
}

TEST(SimOptions, ARunWithoutUntilIsBoundUnlessItReplays) {
  SimOptions options;
  std::string error;
  ASSERT_TRUE(ParseSimOptions({"--record", "a.wfr"}, options, error)) << error;
  // With neither --until nor --replay the run gets the default bound, so it cannot go on without
  // end.
  EXPECT_EQ(options.Machine.BoundMs, kSimBoundMs);
  EXPECT_EQ(options.Record, "a.wfr");
  options = {};
  ASSERT_TRUE(ParseSimOptions({"--replay", "a.wfr", "--trace", "t"}, options, error)) << error;
  EXPECT_EQ(options.Replay, "a.wfr");
  EXPECT_FALSE(options.Machine.BoundMs);
}

}  // namespace
}  // namespace wellenfloh
