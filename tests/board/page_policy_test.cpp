// The page's policy lets the page's own inline script and handlers run, by
// their hashes, and nothing else inline.

#include "board/page_policy.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(PagePolicy, AllowsThePagesOwnInlineScriptsByTheirHashesAndNoOthers) {
  const std::string page =
      "<script>x</script><script type=\"module\" src=\"a.js\" onerror=\"ab\"></script>"
      "<p style=\"padding:24px\">";
  const std::string policy = PagePolicy(page);
  EXPECT_NE(policy.find("script-src 'self' 'wasm-unsafe-eval' 'unsafe-hashes' "
                        "'sha256-LXEWQrcmsEQBYnyp+6wy9chTD7GQPMTbAiWHF5IaSIE=' "
                        "'sha256-+44g/C5MPySMYMOb1lLzwTRymLuXe4tNWQO4UFViBgM=';"),
            std::string::npos)
      << policy;
  EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);

  const std::string plain = PagePolicy("<script src=\"a.js\"></script>");
  EXPECT_NE(plain.find("script-src 'self' 'wasm-unsafe-eval';"), std::string::npos) << plain;
  EXPECT_NE(plain.find("default-src 'self'"), std::string::npos);
  EXPECT_NE(plain.find("object-src 'none'"), std::string::npos);
}

}  // namespace
}  // namespace wellenfloh
