// Listens to a PulseAudio source (a null sink's monitor) and prints, for
// every sound that starts after a silence, the system's monotonic clock in
// microseconds at which it reached the source, one line each; at the end a
// line "# samples N" with how much it heard. Ends on SIGINT or SIGTERM, or
// after SECONDS.
//
//   wellenfloh-monitor-onsets SOURCE [SECONDS]
//
// The samples come in small fragments; a sound's time is when the fragment
// it starts in arrived, so the figure includes the hop from the server to
// this program (well under a millisecond on an idle machine).

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr size_t kFragmentSamples = 48;  // 1 ms
// Below this the monitor is silent: the synthesizer's wave is a quarter of
// full scale, and its fade-out decays far below this within a millisecond.
constexpr float kQuiet = 0.002f;
// A silence must last this long before what follows counts as a new sound:
// shorter than the shortest silence of the tune, longer than the crossing of
// a square wave's edge.
constexpr int kSilenceSamples = 48;

volatile std::sig_atomic_t stopRequested = 0;
void RequestStop(int) { stopRequested = 1; }

long long MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SOURCE [SECONDS]\n", argv[0]);
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 0;
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);

  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = kFragmentSamples * sizeof(float);
  int error = 0;
  pa_simple* in = pa_simple_new(nullptr, "wellenfloh-monitor-onsets", PA_STREAM_RECORD, argv[1],
                                "onsets", &spec, nullptr, &attr, &error);
  if (in == nullptr) {
    std::fprintf(stderr, "%s: cannot record %s: %s\n", argv[0], argv[1], pa_strerror(error));
    return 1;
  }
  const long long end = seconds > 0 ? MonotonicMicros() + static_cast<long long>(seconds * 1e6) : 0;
  std::vector<float> fragment(kFragmentSamples);
  long long samples = 0;
  int quietRun = kSilenceSamples;
  while (stopRequested == 0 && (end == 0 || MonotonicMicros() < end)) {
    if (pa_simple_read(in, fragment.data(), fragment.size() * sizeof(float), &error) < 0) {
      std::fprintf(stderr, "%s: %s\n", argv[0], pa_strerror(error));
      break;
    }
    const long long arrived = MonotonicMicros();
    for (const float v : fragment) {
      if (std::fabs(v) < kQuiet) {
        ++quietRun;
        continue;
      }
      if (quietRun >= kSilenceSamples) std::printf("%lld\n", arrived);
      quietRun = 0;
    }
    samples += static_cast<long long>(fragment.size());
  }
  std::printf("# samples %lld\n", samples);
  pa_simple_free(in);
  return 0;
}
