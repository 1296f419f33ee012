// The checksum is zip's CRC-32 at any length and in any split, so that every
// recording made so far still checks, whichever library computes it.

#include <gtest/gtest.h>

#include <vector>

#include "machines/recording/recording_file.h"

namespace wellenfloh {
namespace {

// The CRC-32 a bit at a time, as its definition reads.
uint32_t BitByBit(const std::vector<uint8_t>& bytes) {
  uint32_t c = 0xFFFFFFFF;
  for (uint8_t byte : bytes) {
    c ^= byte;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Crc32, IsZipsCrc) {
  EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  EXPECT_EQ(Crc32(nullptr, 0, 0x12345678), 0x12345678u);
}

TEST(Crc32, AgreesAtEveryLengthAndSplit) {
  // Lengths around the block sizes that fast CRCs fold by, up to a page.
  std::vector<uint8_t> bytes(128000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + i / 640);
  for (size_t length : {1,   7,   8,   9,   15,  16,  17,   31,   32,   63,   64,    65,
                        127, 128, 129, 255, 256, 257, 1023, 1024, 4095, 4096, 65535, 128000}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(length));
    const uint32_t whole = BitByBit(part);
    EXPECT_EQ(Crc32(part.data(), length), whole) << length;
    for (size_t split : {size_t{1}, length / 3, length - 1}) {
      EXPECT_EQ(Crc32(part.data() + split, length - split, Crc32(part.data(), split)), whole)
          << length << " split at " << split;
    }
  }
}

}  // namespace
}  // namespace wellenfloh
