// The recording's checksum is SHA-256 as everyone computes it: the padding
// around the block edges is where a hand-made one goes wrong.

#include "machines/recording/sha256.h"

#include <gtest/gtest.h>

namespace wellenfloh {
namespace {

TEST(Sha256, MatchesTheStandardDigestsAroundTheBlockEdges) {
  struct Case {
    std::string Input;
    const char* Digest;
  };
  const Case kCases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Sha256Hex(c.Input.data(), c.Input.size()), c.Digest) << c.Input.size() << " bytes";
  }
}

}  // namespace
}  // namespace wellenfloh
