#include "machines/sdl/sdl_speaker.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "machines/desktop/quiet_stderr.h"
#include "machines/sdl/sdl_clock.h"
#include "machines/shared/speaker_synth.h"

namespace wellenfloh {
namespace {

constexpr int kSampleRate = SpeakerSynth::kDefaultRate;
// Small blocks keep a change's wait for the next block short; the sound
// server holds some of them (ServerBuffer).
constexpr uint16_t kBlockSamples = 128;
// Nobody hears SDL's silent driver, so a change may wait for a long block
// there: its thread wakes a dozen times a second instead of hundreds.
constexpr uint16_t kUnheardBlockSamples = 4096;
// A change waits up to a block for the next request, and the request comes
// a little late at times.
constexpr int64_t kLateRequestMicros = 1500;
constexpr int64_t kRetryMicros = 2000000;
constexpr int64_t kStartingMicros = 1000000;

// Whether anybody hears the sound driver SDL started.
bool DriverHeard() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return driver == nullptr || std::strcmp(driver, "dummy") != 0;
}

// The sound card's callback is kept out while the speaker changes, if there
// is a card.
class DeviceLock {
 public:
  explicit DeviceLock(uint32_t device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~DeviceLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  uint32_t device_;
};

}  // namespace

SdlSpeaker::SdlSpeaker(const SdlClock& clock)
    : clock_(clock),
      playerSetBuffer_(SDL_getenv("PULSE_LATENCY_MSEC") != nullptr),
      buffer_(clock.RealMicros()) {}

SdlSpeaker::~SdlSpeaker() { Close(); }

void SdlSpeaker::Open() {
  if (device_ != 0 || silenceReported_) return;
  if (!OpenDevice()) {
    std::fprintf(stderr, "wellenfloh: no sound device (%s); the game plays silently\n",
                 SDL_GetError());
    silenceReported_ = true;
    if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioStarted_ = false;
  }
}

bool SdlSpeaker::OpenDevice() {
  SDL_AudioSpec wanted{}, got{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.callback = Fill;
  wanted.userdata = this;
  {
    const QuietStderr quietLibraries;
    // PulseAudio's client library (also PipeWire's) buffers as long as this
    // says, unless the player has said otherwise.
    if (!playerSetBuffer_) {
      SDL_setenv("PULSE_LATENCY_MSEC", std::to_string(buffer_.Ms()).c_str(), 1);
    }
    // SDL's sound thread asks for the highest priority it may have: real-time
    // scheduling where the desktop grants it without privilege (rtkit, the
    // desktop portal), so that the card's requests come on time on a busy
    // machine. Elsewhere it goes without, as before.
    SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
    if (!audioStarted_) audioStarted_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (audioStarted_) {
      wanted.samples = DriverHeard() ? kBlockSamples : kUnheardBlockSamples;
      device_ =
          SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                              SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    }
  }
  if (device_ == 0) return false;
  blockMicros_ = int64_t{got.samples} * 1000000 / got.freq;
  opened_ = lastFill_ = clock_.RealMicros();
  ranDry_ = false;
  output_.Start(got.freq, blockMicros_ + kLateRequestMicros, clock_.NowMicros());
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlSpeaker::CloseDevice() {
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  output_.Stop();
}

void SdlSpeaker::LoseDevice() {
  CloseDevice();
  lost_ = true;
  nextRetry_ = clock_.NowMicros() + kRetryMicros;
}

void SdlSpeaker::DeviceRemoved(uint32_t device) {
  if (device == 0 || device != device_) return;
  LoseDevice();
  std::fprintf(stderr, "wellenfloh: the sound device is gone; the game plays on silently\n");
}

void SdlSpeaker::DeviceAdded() {
  if (!lost_ || !OpenDevice()) return;
  lost_ = false;
  std::fprintf(stderr, "wellenfloh: sound is back\n");
}

void SdlSpeaker::RetryIfGone() {
  FitServerBuffer();
  if (!lost_ || clock_.NowMicros() < nextRetry_) return;
  nextRetry_ = clock_.NowMicros() + kRetryMicros;
  // The sound library's link to a server that ended stays broken until the
  // library starts again.
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
  DeviceAdded();
}

bool ServerBuffer::Fit(int64_t nowMicros, bool ranDry, bool speakerOff) {
  const int before = ms_;
  if (ranDry) {
    ms_ = kLargestMs;
    calmSince_ = nowMicros;
  } else if (nowMicros - calmSince_ > kCalmMicros && speakerOff) {
    ms_ = std::max(ms_ / 2, kSmallestMs);
    calmSince_ = nowMicros;
  }
  return ms_ != before;
}

// A new stream is the only way to another buffer: the old one's end and
// the new one's start are a gap.
void SdlSpeaker::FitServerBuffer() {
  // Only PulseAudio's client library reads the buffer from PULSE_LATENCY_MSEC;
  // another driver's late request is no sign of a server run dry.
  const char* driver = SDL_GetCurrentAudioDriver();
  if (device_ == 0 || playerSetBuffer_ || driver == nullptr ||
      std::strcmp(driver, "pulseaudio") != 0 ||
      !buffer_.Fit(clock_.RealMicros(), ranDry_.exchange(false), hz_ == 0)) {
    return;
  }
  CloseDevice();
  if (!OpenDevice()) LoseDevice();
}

void SdlSpeaker::Fill(void* self, uint8_t* stream, int bytes) {
  auto* speaker = static_cast<SdlSpeaker*>(self);
  const int64_t now = speaker->clock_.RealMicros();
  // A stream that starts waits for the server to start playing it.
  if (now - speaker->opened_ > kStartingMicros &&
      speaker->buffer_.RanDry(speaker->lastFill_, now, speaker->blockMicros_)) {
    speaker->ranDry_ = true;
  }
  speaker->lastFill_ = now;
  speaker->output_.Fill(speaker->clock_.NowMicros(), reinterpret_cast<float*>(stream),
                        static_cast<size_t>(bytes) / sizeof(float));
}

void SdlSpeaker::Set(uint16_t hz) {
  {
    const DeviceLock lock(device_);
    output_.Set(clock_.NowMicros(), hz);
  }
  hz_ = hz;
  if (log_.is_open()) {
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    log_ << now.count() << ' ' << hz << '\n';
  }
}

bool SdlSpeaker::LogTo(const std::string& path) {
  log_.open(path);
  return log_.is_open();
}

void SdlSpeaker::SetLevel(float level) {
  const DeviceLock lock(device_);
  output_.SetLevel(level);
}

void SdlSpeaker::Pause() {
  const DeviceLock lock(device_);
  output_.Pause();
}

void SdlSpeaker::Resume() {
  const DeviceLock lock(device_);
  output_.Resume(clock_.NowMicros());
}

void SdlSpeaker::Close() {
  lost_ = false;
  if (device_ != 0) {
    {
      const DeviceLock lock(device_);
      output_.Silence();
    }
    // The silence played out first: a tone cut off clicks.
    if (DriverHeard()) std::this_thread::sleep_for(std::chrono::microseconds(2 * blockMicros_));
    CloseDevice();
  }
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
}

}  // namespace wellenfloh
