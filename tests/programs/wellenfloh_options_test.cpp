#include "programs/wellenfloh_options.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(WellenflohOptions, OptionsHoldOverTheRememberedSettings) {
  const SdlSettings remembered{true, 800, 600, 40, false, true};
  const std::pair<std::vector<std::string>, SdlSettings> cases[] = {
      {{}, remembered},
      {{"--window", "1024x768"}, {false, 1024, 768, 40, false, true}},
      {{"--mute"}, {true, 800, 600, 40, true, true}},
      {{"--window", "640x480", "--fullscreen"}, {true, 640, 480, 40, false, true}},
      {{"--fullscreen", "--window", "640x480"}, {true, 640, 480, 40, false, true}},
  };
  for (const auto& [args, expected] : cases) {
    WellenflohOptions options;
    std::string error;
    ASSERT_TRUE(ParseWellenflohOptions(args, options, error)) << error;
    EXPECT_EQ(WithOptions(remembered, options), expected) << testing::PrintToString(args);
  }
  WellenflohOptions options;
  std::string error;
  ASSERT_TRUE(ParseWellenflohOptions({"--version", "--help"}, options, error));
  EXPECT_TRUE(options.Version && options.Help);
}

TEST(WellenflohOptions, MalformedArgumentsAreRefused) {
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--window"}, "--window needs WxH"},
      {{"--window", "big"}, "--window needs WxH from 320x240 to 16384x16384, not \"big\""},
      {{"--window", "100x100"}, "--window needs"},
      {{"--window", "1280x960 "}, "--window needs"},
      {{"--fullscreen=yes"}, "unknown option \"--fullscreen=yes\""},
      {{"-f"}, "unknown option"},
      {{"01.SPR"}, "unknown option"},
  };
  for (const auto& [args, why] : bad) {
    WellenflohOptions options;
    std::string error;
    EXPECT_FALSE(ParseWellenflohOptions(args, options, error)) << args[0];
    EXPECT_EQ(error.rfind(why, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace wellenfloh
