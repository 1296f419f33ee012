/*
 * Checks the WAV output down to its bytes: the header in its plain and its 64-bit form, the
 * samples that follow it, and the errors when nothing can be written. WavHeader is tested alone
 * with sample counts far too large to write out, and WriteSpeakerWav through real files, against
 * WavHeader and RenderSpeakerLog put together by hand.
 */
#include "programs/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "machines/shared/speaker_synth.h"
#include "support/test_machine.h"

namespace wellenfloh {
namespace {

constexpr int kRate = 48000;

// Reads n bytes, at most 8, with the lowest first: 80 BB 00 00 gives 0xBB80, 48000. The cast keeps
// bytes from 0x80 up from being sign-extended.
uint64_t Little(const std::string& bytes, size_t at, int n) {
  uint64_t value = 0;
  for (int i = n - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// A RIFF file says its size in 32 bits: up to there a plain WAV, one sample
// more (a run of about 12.4 hours) and it is RF64, its sizes in ds64.
TEST(WavFile, HeaderIsRiffUpToFourGibibytesAndRf64Past) {
  // The size field counts 36 bytes of header and two per sample. 2147483629 samples make
  // 4294967294, which still fits; one more makes 4294967296, just past 32 bits.
  constexpr uint64_t kLargestPlain = (0xFFFFFFFFull - 36) / 2;
  struct Case {
    uint64_t Samples;
    bool Rf64;
  };
  for (const Case c : {Case{0, false}, Case{48000, false}, Case{kLargestPlain, false},
                       Case{kLargestPlain + 1, true}, Case{uint64_t{kRate} * 3600 * 13, true},
                       Case{uint64_t{kRate} * 3600 * 24 * 365, true}}) {
    SCOPED_TRACE(c.Samples);
    const std::string h = WavHeader(c.Samples, kRate);
    const uint64_t data = c.Samples * 2;
    // In RF64 the ds64 chunk, 8 bytes of head and 28 of content, stands before "fmt " and moves it
    // from 12 to 48.
    const size_t fmt = c.Rf64 ? 48 : 12;
    EXPECT_EQ(h.substr(8, 4), "WAVE");
    // The length is given because the string holds zero bytes, at which it would otherwise end.
    EXPECT_EQ(h.substr(fmt, 8), std::string("fmt \x10\0\0\0", 8));
    EXPECT_EQ(Little(h, fmt + 8, 2), 1u);   // PCM
    EXPECT_EQ(Little(h, fmt + 10, 2), 1u);  // mono
    EXPECT_EQ(Little(h, fmt + 12, 4), 48000u);
    EXPECT_EQ(Little(h, fmt + 16, 4), 96000u);
    EXPECT_EQ(Little(h, fmt + 22, 2), 16u);
    EXPECT_EQ(h.substr(fmt + 24, 4), "data");
    if (!c.Rf64) {
      ASSERT_EQ(h.size(), 44u);
      EXPECT_EQ(h.substr(0, 4), "RIFF");
      EXPECT_EQ(Little(h, 4, 4), 36 + data);
      EXPECT_EQ(Little(h, 40, 4), data);
    } else {
      ASSERT_EQ(h.size(), 80u);
      EXPECT_EQ(h.substr(0, 4), "RF64");
      EXPECT_EQ(Little(h, 4, 4), 0xFFFFFFFFu);
      EXPECT_EQ(h.substr(12, 8), std::string("ds64\x1c\0\0\0", 8));
      EXPECT_EQ(Little(h, 20, 8), 72 + data);  // the file's size less 8
      EXPECT_EQ(Little(h, 28, 8), data);
      EXPECT_EQ(Little(h, 36, 8), c.Samples);
      EXPECT_EQ(Little(h, 44, 4), 0u);
      EXPECT_EQ(Little(h, 76, 4), 0xFFFFFFFFu);
    }
  }
}

TEST(WavFile, HoldsTheRenderedSpeakerAfterItsHeader) {
  test::TempDir dir;
  const std::string path = (dir.Path() / "run.wav").string();
  const std::vector<SpeakerChange> log = {{100000, 440}, {2000000, 0}, {2500000, 1000}};
  constexpr int64_t kEnd = 3000000;
  std::string error;
  ASSERT_TRUE(WriteSpeakerWav(path, log, kEnd, error)) << error;

  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string samples;
  RenderSpeakerLog(log, kEnd, [&](const int16_t* s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      // Samples are stored low byte first: -2 is 0xFFFE and becomes FE FF.
      samples += static_cast<char>(static_cast<uint16_t>(s[i]) & 0xFF);
      samples += static_cast<char>(static_cast<uint16_t>(s[i]) >> 8);
    }
    return true;
  });
  // Three seconds at 48000 samples each, two bytes per sample.
  EXPECT_EQ(samples.size(), 2u * 144000);
  EXPECT_EQ(file, WavHeader(144000, kRate) + samples);
}

TEST(WavFile, SaysWhyItCannotBeWritten) {
  std::string error;
  // /dev/full can be opened and fails only when written to, whereas the second path already fails
  // to open.
  EXPECT_FALSE(WriteSpeakerWav("/dev/full", {{0, 440}}, 1000000, error));
  EXPECT_EQ(error, std::strerror(ENOSPC));
  EXPECT_FALSE(WriteSpeakerWav("/nonexistent/run.wav", {}, 1000, error));
  EXPECT_EQ(error, std::strerror(ENOENT));
}

// A replay whose recording waits for weeks would fill any disk: past a day
// of sound nothing is begun.
TEST(WavFile, ARunLongerThanADayIsNotWritten) {
  test::TempDir dir;
  const std::string path = (dir.Path() / "weeks.wav").string();
  std::string error;
  // 29 days are 2505600 seconds; the LL keeps the product in microseconds from overflowing an int.
  EXPECT_FALSE(WriteSpeakerWav(path, {{0, 440}}, 29LL * 86400 * 1000000, error));
  EXPECT_EQ(error, "the run lasted 2505600000 ms; a WAV holds at most 86400000 ms (24 hours)");
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace wellenfloh
