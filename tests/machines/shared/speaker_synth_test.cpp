#include "machines/shared/speaker_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "pc/services.h"
#include "support/test_machine.h"
#include "timing/background_tune.h"
#include "timing/frame_pacing.h"

namespace wellenfloh {
namespace {

using Log = std::vector<SpeakerChange>;

constexpr int kRate = SpeakerSynth::kDefaultRate;

double SampleOf(int64_t micros) { return micros * (kRate / 1e6); }

// What a listener would measure in a recording.
class Recording {
 public:
  explicit Recording(std::vector<float> samples) : samples_(std::move(samples)) {
    double sum = 0, sumOfSums = 0;
    for (float s : samples_) {
      sums_.push_back(sum);
      sumsOfSums_.push_back(sumOfSums);
      sumOfSums += sum + std::abs(s) / 2;
      sum += std::abs(s);
    }
  }

  // The pitch from the rising zero crossings between two times.
  double Hz(int64_t fromMicros, int64_t toMicros) const {
    double first = -1, last = -1;
    int crossings = 0;
    for (auto i = static_cast<size_t>(SampleOf(fromMicros)) + 1; i < SampleOf(toMicros); ++i) {
      if (samples_[i - 1] < 0 && samples_[i] >= 0) {
        const double at =
            static_cast<double>(i - 1) + samples_[i - 1] / (samples_[i - 1] - samples_[i]);
        if (first < 0) first = at;
        last = at;
        ++crossings;
      }
    }
    return (crossings - 1) * kRate / (last - first);
  }

  // The loudness around a sample: the mean magnitude, weighted by a triangle
  // one period of a tone of hz wide. The magnitude of the wave repeats every
  // half period; this weighting sees neither where in its wave the tone is
  // nor, while the tone fades, where its edges fall.
  double Loudness(double sample, double hz) const {
    const double half = kRate / hz / 2;
    return (Integral(sample + half) - 2 * Integral(sample) + Integral(sample - half)) /
           (half * half);
  }

  // When the sound of a tone of hz, whose full loudness is at fullMicros,
  // passes half its loudness, searching onwards from fromMicros; NaN if it
  // never does.
  double HalfLoudnessMs(int64_t fromMicros, int64_t fullMicros, double hz) const {
    const double half = Loudness(SampleOf(fullMicros), hz) / 2;
    double at = SampleOf(fromMicros);
    const bool falling = Loudness(at, hz) > half;
    double before = Loudness(at, hz);
    for (; at + 1 < static_cast<double>(samples_.size()); at += 1) {
      const double now = Loudness(at + 1, hz);
      if ((now > half) != falling) {
        return (at + (half - before) / (now - before)) * 1000 / kRate;
      }
      before = now;
    }
    return std::nan("");
  }

 private:
  // The integral, up to t, of the running sum of the magnitudes, each sample
  // standing for one sample's length.
  double Integral(double t) const {
    t = std::clamp(t, 0.0, static_cast<double>(samples_.size() - 1));
    const auto n = static_cast<size_t>(t);
    const double part = t - static_cast<double>(n);
    return sumsOfSums_[n] + part * sums_[n] + part * part / 2 * std::abs(samples_[n]);
  }

  std::vector<float> samples_;
  std::vector<double> sums_;        // of the magnitudes before each sample
  std::vector<double> sumsOfSums_;  // of those running sums, each for its sample's length
};

Recording Render(const Log& log, int64_t endMicros) {
  SpeakerSynth synth;
  for (const auto& change : log) synth.Change(change.Micros, change.Hz);
  std::vector<float> samples(static_cast<size_t>(SampleOf(endMicros)));
  synth.Render(samples.data(), samples.size());
  return Recording(std::move(samples));
}

// The background tune once through, in its frames, as the game plays it.
Log PlayTune() {
  test::TestMachine t;
  for (int16_t step = 1; step <= kTuneSteps; ++step) {
    StartFrame();
    TuneStep(step);
    WaitFrameEnd(3);
  }
  NoSound();
  Delay(100);
  return t.backend.SpeakerLog();
}

// Every tone must sound at its pitch, and every silence between two tones
// must last as long as the program left the speaker off. The changes may be
// heard up to slack later or earlier than logged, all by about the same; then
// a long silence may also stretch or shrink by the 1 ms a second at which the
// live speaker follows the sound card. Returns the number of silences
// measured.
int ExpectHeardAsLogged(const Recording& heard, const Log& log, int64_t slack = 0) {
  const int64_t settle = 3000 + slack;  // leaves out the fades at the ends of a tone
  int gaps = 0;
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const auto& change = log[i];
    const int64_t end = log[i + 1].Micros;
    if (change.Hz != 0) {
      EXPECT_NEAR(heard.Hz(change.Micros + settle, end - settle), change.Hz, 0.5)
          << "tone at " << change.Micros / 1000.0 << " ms";
      continue;
    }
    if (i == 0 || i + 2 >= log.size() || log[i - 1].Hz == 0 || log[i + 1].Hz == 0) continue;
    const auto& before = log[i - 1];
    const auto& after = log[i + 1];
    const int64_t silence = after.Micros - change.Micros;
    const double off = heard.HalfLoudnessMs(change.Micros - 1000 - slack,
                                            (before.Micros + change.Micros) / 2, before.Hz);
    const double on = heard.HalfLoudnessMs(static_cast<int64_t>(off * 1000) + silence / 2,
                                           (after.Micros + log[i + 2].Micros) / 2, after.Hz);
    const double follow = slack != 0 ? silence * 1e-6 : 0;
    EXPECT_NEAR(on - off, silence / 1000.0, 0.1 + follow)
        << "silence at " << change.Micros / 1000.0 << " ms";
    ++gaps;
  }
  return gaps;
}

TEST(SpeakerSynth, TheTuneSoundsAtItsPitchesWithItsSilencesExact) {
  const Log log = PlayTune();
  EXPECT_GT(ExpectHeardAsLogged(Render(log, log.back().Micros + 50000), log), 20);
}

TEST(SpeakerSynth, TonesLastAsLongAsTheSpeakerWasOn) {
  struct Case {
    uint16_t Hz;
    int64_t Ms;
  };
  constexpr int64_t kStart = 100000;
  for (const Case c : {Case{391, 50}, Case{522, 10}, Case{50, 100}, Case{20, 200}}) {
    const Log log = {{kStart, c.Hz}, {kStart + c.Ms * 1000, 0}};
    const Recording heard = Render(log, kStart + c.Ms * 1000 + 100000);
    const int64_t middle = kStart + c.Ms * 500;
    const double on = heard.HalfLoudnessMs(kStart - 1000, middle, c.Hz);
    const double off = heard.HalfLoudnessMs(log[1].Micros - 1000, middle, c.Hz);
    EXPECT_NEAR(off - on, static_cast<double>(c.Ms), 0.1) << c.Hz << " Hz for " << c.Ms << " ms";
  }
}

TEST(SpeakerSynth, TheSweepOfEatingChangesPitchEvery50Ms) {
  test::TestMachine t;
  Delay(20);
  for (uint16_t i = 1; i <= 10; ++i) {
    Sound(50 * i);
    Delay(50);
  }
  NoSound();
  Delay(100);
  const Log& log = t.backend.SpeakerLog();
  const Recording heard = Render(log, t.backend.NowMicros());
  ExpectHeardAsLogged(heard, log);
  const double on = heard.HalfLoudnessMs(19000, 45000, 50);
  const double off = heard.HalfLoudnessMs(519000, 495000, 500);
  EXPECT_NEAR(off - on, 500, 0.1);
}

TEST(SpeakerSynth, SameChangesGiveTheSameSamplesHoweverTheBlocksFall) {
  const Log log = PlayTune();
  const int64_t end = log.back().Micros;
  // All at once, every change handed over first.
  SpeakerSynth all;
  for (const SpeakerChange& change : log) all.Change(change.Micros, change.Hz);
  std::vector<float> wave(static_cast<size_t>(SpeakerLogSamples(end)));
  all.Render(wave.data(), wave.size());
  std::vector<int16_t> whole;
  for (float v : wave) whole.push_back(static_cast<int16_t>(std::lround(v * 32767)));

  // The log as a file gets it, in blocks.
  std::vector<int16_t> rendered;
  EXPECT_TRUE(RenderSpeakerLog(log, end, [&](const int16_t* samples, size_t count) {
    rendered.insert(rendered.end(), samples, samples + count);
    return true;
  }));
  EXPECT_EQ(rendered, whole);

  // Changes handed over only just before they are due, in blocks of any size.
  SpeakerSynth synth;
  std::mt19937 random(7);
  std::vector<int16_t> pieces;
  size_t next = 0;
  while (pieces.size() < whole.size()) {
    const size_t count = std::min<size_t>(1 + random() % 700, whole.size() - pieces.size());
    const int64_t blockEnd = static_cast<int64_t>(pieces.size() + count) * 1000000 / kRate;
    while (next < log.size() && log[next].Micros <= blockEnd) {
      synth.Change(log[next].Micros, log[next].Hz);
      ++next;
    }
    std::vector<float> block(count);
    synth.Render(block.data(), count);
    for (float v : block) pieces.push_back(static_cast<int16_t>(std::lround(v * 32767)));
  }
  EXPECT_EQ(pieces, whole);
}

// A sound card with its own clock, slightly fast, that asks for blocks of
// changing sizes, a little late by a varying amount, and at once for its
// second block when it starts.
// The level sets the wave's height; a change glides over 10 ms, so the
// sample-to-sample steps stay those of the wave itself, and level 0 is
// silence.
TEST(SpeakerSynth, TheLevelScalesTheWaveAndGlidesWithoutAClick) {
  SpeakerSynth synth(kRate);
  synth.Change(0, 440);
  std::vector<float> before(kRate / 10), glide(kRate / 50), after(kRate / 10), muted(kRate / 10);
  synth.Render(before.data(), before.size());
  synth.SetLevel(SpeakerSynth::kDefaultLevel / 4);
  synth.Render(glide.data(), glide.size());
  synth.Render(after.data(), after.size());
  synth.SetLevel(0);
  synth.Render(muted.data(), muted.size());
  const auto peak = [](const std::vector<float>& v, size_t from) {
    float p = 0;
    for (size_t i = from; i < v.size(); ++i) p = std::max(p, std::abs(v[i]));
    return p;
  };
  const auto steepest = [](const std::vector<float>& v) {
    float s = 0;
    for (size_t i = 1; i < v.size(); ++i) s = std::max(s, std::abs(v[i] - v[i - 1]));
    return s;
  };
  EXPECT_NEAR(peak(after, 0) / peak(before, kRate / 20), 0.25, 0.02);
  EXPECT_LE(steepest(glide), steepest(before) * 1.01f);
  EXPECT_LT(peak(muted, kRate / 50), 1e-4);
}

// The card asks a buffer ahead of playing, a little early or late each time
// (jitter); on a busy machine now and then a few blocks late, and then for
// the blocks it missed in a quick run.
struct CardCase {
  const char* Name;
  int64_t Latency;
  size_t BlockSamples;
  int MostBlocks;  // each request is for one to this many blocks
  double Buffer;
  int Jitter;
  int64_t Late;  // how late one request in fifty is
};

TEST(LiveSpeaker, KeepsTheSpacingOfTheStampsHoweverTheCardAsks) {
  const Log tune = PlayTune();
  constexpr int64_t kStart = 300000;  // the first tone is stamped this long after the card starts
  for (const CardCase c :
       {CardCase{"large blocks", 26000, 256, 3, 10667, 4000, 0},
        CardCase{"small blocks, busy machine", 4167, 128, 1, 8000, 1500, 5000}}) {
    SCOPED_TRACE(c.Name);
    LiveSpeaker speaker(kRate, c.Latency);
    std::mt19937 random(11);
    std::vector<float> played;
    size_t next = 0;
    double cardClock = 0;  // program time at which the card needs the next sample
    double asked = 0;      // when it asks, never before it asked last
    while (next < tune.size() || played.size() < SampleOf(tune.back().Micros + kStart + 200000)) {
      const size_t count = (random() % c.MostBlocks + 1) * c.BlockSamples;
      const double late = random() % 50 == 0 ? static_cast<double>(c.Late) : 0;
      asked = std::max(asked, cardClock - c.Buffer + random() % c.Jitter + late);
      while (next < tune.size() && tune[next].Micros + kStart <= asked) {
        speaker.Change(tune[next].Micros + kStart, tune[next].Hz);
        ++next;
      }
      std::vector<float> block(count);
      speaker.Fill(static_cast<int64_t>(asked), block.data(), count);
      played.insert(played.end(), block.begin(), block.end());
      cardClock += count * 1e6 / (kRate * 1.0001);
    }

    // Heard about latency after the stamps, at exactly their spacing.
    constexpr int64_t kSlack = 15000;
    Log heardAt = tune;
    for (auto& change : heardAt) change.Micros += kStart + c.Latency;
    const Recording heard(played);
    EXPECT_NEAR(
        heard.HalfLoudnessMs(heardAt[0].Micros - kSlack, heardAt[0].Micros + 40000, tune[0].Hz),
        heardAt[0].Micros / 1000.0, kSlack / 1000.0);
    EXPECT_GT(ExpectHeardAsLogged(heard, heardAt, kSlack), 20);
  }
}

}  // namespace
}  // namespace wellenfloh
