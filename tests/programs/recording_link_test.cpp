/*
 * Checks that a recording put into a link comes back byte for byte, and that the length limit is
 * exact. MakeRecordingLink builds the link, the test cuts off the page address and the fragment's
 * name, and Carried decodes the rest on its own with zlib. Noise supplies repeatable bytes that
 * hardly compress, so the link grows with the input's size.
 */
#include "programs/recording_link.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string_view>

namespace wellenfloh {
namespace {

// What the page does with a link's fragment: base64url, then raw inflate.
std::vector<uint8_t> Carried(std::string_view payload) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::vector<uint8_t> deflated;
  uint32_t group = 0;
  int bits = 0;
  for (char c : payload) {
    const size_t digit = kDigits.find(c);
    EXPECT_NE(digit, std::string::npos) << "not base64url: " << c;
    group = group << 6 | static_cast<uint32_t>(digit);
    // Each digit adds six bits and a byte leaves once eight are there: two digits make 12 bits, so
    // one byte goes out and four bits stay. Bits left at the end are padding and are dropped.
    if ((bits += 6) >= 8) deflated.push_back(static_cast<uint8_t>(group >> (bits -= 8)));
  }
  // Deflate expands by about 1032 to 1 at most, and four digits carry three bytes, so 1024 bytes
  // for each character of the longest link are enough.
  std::vector<uint8_t> out(kLongestLink * 1024);
  z_stream stream{};
  inflateInit2(&stream, -MAX_WBITS);
  stream.next_in = deflated.data();
  stream.avail_in = static_cast<uInt>(deflated.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

std::vector<uint8_t> Noise(size_t size) {
  std::mt19937 random(29);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

TEST(RecordingLink, CarriesTheRecordingInTheFragmentOfThePage) {
  std::vector<uint8_t> repetitive(200000);
  for (size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = static_cast<uint8_t>(i % 7);
  const std::pair<std::string, std::vector<uint8_t>> cases[] = {
      {"https://example.org/wellenfloh/", {'W', 'F', 'L', 'O', 'H', 'R', 'E', 'C'}},
      {"https://example.org/wellenfloh/index.html#replay=old", Noise(1)},
      {"http://127.0.0.1:8000/?testhook", Noise(2)},
      {"https://example.org/", Noise(3)},
      {"https://example.org/", Noise(20000)},
      {"https://example.org/", repetitive},
  };
  for (const auto& [base, recording] : cases) {
    std::string link, error;
    ASSERT_TRUE(MakeRecordingLink(base, recording, link, error)) << error;
    // An old fragment is cut off while a query stays; without a '#', find gives npos and the whole
    // base is kept.
    const std::string page = base.substr(0, base.find('#'));
    ASSERT_EQ(link.substr(0, page.size() + 8), page + kLinkFragment) << link;
    EXPECT_EQ(Carried(std::string_view(link).substr(page.size() + 8)), recording) << base;
  }
}

TEST(RecordingLink, AGameTooLongForALinkIsRefused) {
  std::string link, error;
  EXPECT_FALSE(MakeRecordingLink("https://example.org/", Noise(kLongestLink), link, error));
  EXPECT_NE(error.find("share the file instead"), std::string::npos) << error;
  // Around the limit: refused exactly when the link would be longer.
  const std::string base = "https://example.org/";
  const size_t fits = (kLongestLink - base.size() - 8) / 4 * 3;
  bool refused = false, made = false;
  for (size_t size = fits - 24; size < fits + 24; ++size) {
    const bool ok = MakeRecordingLink(base, Noise(size), link, error);
    // This reads link after a refusal too, so MakeRecordingLink has to leave the overlong link in
    // it.
    EXPECT_EQ(ok, link.size() <= kLongestLink) << size;
    (ok ? made : refused) = true;
  }
  EXPECT_TRUE(made && refused);
}

}  // namespace
}  // namespace wellenfloh
