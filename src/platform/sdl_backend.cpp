#include "platform/sdl_backend.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/picture_scaler.h"
#include "platform/speaker_synth.h"

namespace wellenfloh {
namespace {

volatile std::sig_atomic_t endRequested = 0;

void RequestEnd(int) { endRequested = 1; }

// An EGA monitor showed the 640 x 200 picture at 4:3, each pixel 2.4 times
// as tall as wide.
constexpr int kAspectWidth = 4, kAspectHeight = 3;
constexpr int kFirstWindowWidth = 1280, kFirstWindowHeight = 960;
constexpr int kSmallestWindowWidth = 320, kSmallestWindowHeight = 240;
constexpr int kTitleBarAllowance = 64;  // of the desktop's height, for the frame around the window
constexpr int kDefaultRefreshHz = 60;

// How long a sleep may last before it looks for a signal again.
constexpr int64_t kLongestSleepMicros = 50000;
// Below this the wait for the window's events is too coarse to end a wait on
// time; the rest is slept precisely, but for its very end: a sleep ends some
// tens of microseconds late, so the last stretch is spun.
constexpr int64_t kPreciseSleepMicros = 2000;
constexpr int64_t kSpinMicros = 100;
constexpr unsigned long kTimerSlackNanos = 1000;
// Time a wait must have left to show the picture in it: twice what showing
// has taken of late, within these bounds. Even where showing is slow, a
// frame's wait for its next tick has time for it, so the picture never
// stands still.
constexpr int64_t kShortestShowBudgetMicros = 2000;
constexpr int64_t kLongestShowBudgetMicros = 20000;

constexpr int kSampleRate = SpeakerSynth::kDefaultRate;
constexpr uint16_t kBlockSamples = 512;
constexpr int64_t kShortestLatencyMicros = 25000;

int64_t LocalTimeOfDayMicros(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const int64_t fraction = std::chrono::duration_cast<std::chrono::microseconds>(
                               now - std::chrono::system_clock::from_time_t(seconds))
                               .count();
  const int64_t second = std::min(local.tm_sec, 59);  // a leap second counts as the one before
  return ((int64_t{local.tm_hour} * 60 + local.tm_min) * 60 + second) * 1000000 + fraction;
}

struct KeyMapping {
  SDL_Scancode Key;
  Keystroke Stroke;
};

// Keys that type no text. Printable characters come from the text input, so
// they follow the desktop's keyboard layout.
constexpr KeyMapping kControlKeys[] = {
    {SDL_SCANCODE_RETURN, {13, scan::Enter}},     {SDL_SCANCODE_KP_ENTER, {13, scan::Enter}},
    {SDL_SCANCODE_ESCAPE, {27, scan::Esc}},       {SDL_SCANCODE_BACKSPACE, {8, scan::Backspace}},
    {SDL_SCANCODE_TAB, {9, scan::Tab}},           {SDL_SCANCODE_UP, {0, scan::Up}},
    {SDL_SCANCODE_DOWN, {0, scan::Down}},         {SDL_SCANCODE_LEFT, {0, scan::Left}},
    {SDL_SCANCODE_RIGHT, {0, scan::Right}},       {SDL_SCANCODE_HOME, {0, scan::Home}},
    {SDL_SCANCODE_END, {0, scan::End}},           {SDL_SCANCODE_PAGEUP, {0, scan::PageUp}},
    {SDL_SCANCODE_PAGEDOWN, {0, scan::PageDown}}, {SDL_SCANCODE_INSERT, {0, scan::Insert}},
    {SDL_SCANCODE_DELETE, {0, scan::Delete}},
};

// The numeric keypad is a second set of cursor keys when it types no digits
// (Num Lock off).
constexpr KeyMapping kKeypadKeys[] = {
    {SDL_SCANCODE_KP_8, {0, scan::Up}},     {SDL_SCANCODE_KP_2, {0, scan::Down}},
    {SDL_SCANCODE_KP_4, {0, scan::Left}},   {SDL_SCANCODE_KP_6, {0, scan::Right}},
    {SDL_SCANCODE_KP_7, {0, scan::Home}},   {SDL_SCANCODE_KP_1, {0, scan::End}},
    {SDL_SCANCODE_KP_9, {0, scan::PageUp}}, {SDL_SCANCODE_KP_3, {0, scan::PageDown}},
    {SDL_SCANCODE_KP_0, {0, scan::Insert}}, {SDL_SCANCODE_KP_PERIOD, {0, scan::Delete}},
};

constexpr int kFunctionKeys = 10;  // F1 to F10, as the keyboard BIOS knew them

std::optional<Keystroke> FindKeystroke(std::span<const KeyMapping> table, SDL_Scancode key) {
  for (const KeyMapping& m : table) {
    if (m.Key == key) return m.Stroke;
  }
  return std::nullopt;
}

std::optional<Keystroke> ControlKeystroke(const SDL_Keysym& key) {
  const int f = key.scancode - SDL_SCANCODE_F1;
  if (f >= 0 && f < kFunctionKeys) return Keystroke{0, static_cast<uint8_t>(scan::F1 + f)};
  return FindKeystroke(kControlKeys, key.scancode);
}

// Each character of typed text that code page 437 has, as one keystroke.
void TypeText(std::string_view utf8, const KeystrokeSink& keys) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::string cp;
    if (Cp437FromUtf8(utf8.substr(i, length), cp) && cp.size() == 1) {
      const auto c = static_cast<uint8_t>(cp[0]);
      if (c >= 0x20 && c != 0x7F) keys({c, 0});
    }
    i += length;
  }
}

bool IsEnterKey(SDL_Scancode key) {
  return key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER;
}

// The biggest 4:3 rectangle in width x height, centred.
SDL_Rect Letterbox(int width, int height) {
  SDL_Rect r{0, 0, width, height};
  if (width * kAspectHeight > height * kAspectWidth) {
    r.w = height * kAspectWidth / kAspectHeight;
  } else {
    r.h = width * kAspectHeight / kAspectWidth;
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

// OpenGL drawn by the processor, as on an X server without a graphics card,
// costs many times what SDL's own software renderer does for a picture
// that changes a few times a second.
bool RendersOnCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
    return false;
  }
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name =
      getString != nullptr ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (name == nullptr) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer"}) {
    if (std::strstr(name, cpu) != nullptr) return true;
  }
  return false;
}

// The smallest rectangle holding every pixel in which now and before differ;
// false if they are alike.
bool FindChange(const Screen::Page& now, const Screen::Page& before, SDL_Rect& change) {
  int left = kScreenWidth, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < kScreenHeight; ++y) {
    if (std::memcmp(now[y].data(), before[y].data(), kScreenWidth) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int x = 0;
    while (now[y][x] == before[y][x]) ++x;
    left = std::min(left, x);
    x = kScreenWidth - 1;
    while (now[y][x] == before[y][x]) --x;
    right = std::max(right, x);
  }
  if (top < 0) return false;
  change = {left, top, right - left + 1, bottom - top + 1};
  return true;
}

}  // namespace

SdlBackend::SdlBackend()
    : start_(std::chrono::steady_clock::now()),
      startTimeOfDay_(LocalTimeOfDayMicros(std::chrono::system_clock::now())),
      scaler_(std::make_unique<PictureScaler>()) {
  // The program's own handlers only note the request; the next wait acts on it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = RequestEnd;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Waits end within microseconds of their time, as the BIOS's did: the
  // silences of the tune and the tones of the effects are the speaker's
  // changes apart.
  prctl(PR_SET_TIMERSLACK, kTimerSlackNanos);
  SDL_Init(0);
}

SdlBackend::~SdlBackend() {
  CloseSpeaker();
  CloseDisplay();
  SDL_Quit();
}

int64_t SdlBackend::NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start_)
      .count();
}

// --- The screen -------------------------------------------------------------

bool SdlBackend::OpenDisplay() {
  if (window_ != nullptr) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "wellenfloh: no display: %s\n", SDL_GetError());
    return false;
  }
  if (!OpenWindow()) {
    std::fprintf(stderr, "wellenfloh: cannot open the window: %s\n", SDL_GetError());
    DestroyWindow();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  if (audioDevice_ == 0 && !silenceReported_) OpenSpeaker();
  return true;
}

bool SdlBackend::OpenWindow() {
  int width = kFirstWindowWidth, height = kFirstWindowHeight;
  SDL_Rect desktop;
  if (SDL_GetDisplayUsableBounds(0, &desktop) == 0) {
    const SDL_Rect fit = Letterbox(desktop.w, desktop.h - kTitleBarAllowance);
    if (fit.w < width) {
      width = std::max(fit.w, kSmallestWindowWidth);
      height = std::max(fit.h, kSmallestWindowHeight);
    }
  }
  window_ = SDL_CreateWindow("WELLENFLOH", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) return false;
  SDL_SetWindowMinimumSize(window_, kSmallestWindowWidth, kSmallestWindowHeight);
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr && RendersOnCpu(renderer_)) {
    SDL_DestroyRenderer(renderer_);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (renderer_ == nullptr || !CreateTextures()) return false;

  SDL_DisplayMode mode;
  const int refreshHz =
      SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
              mode.refresh_rate > 0
          ? mode.refresh_rate
          : kDefaultRefreshHz;
  refreshMicros_ = 1000000 / refreshHz;

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  SDL_StartTextInput();
  return true;
}

bool SdlBackend::CreateTextures() {
  DestroyTextures();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect area = Letterbox(width, height);
  picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                               std::max(area.w, 1), std::max(area.h, 1));
  if (picture_ == nullptr) return false;
  scaler_->Resize(std::max(area.w, 1), std::max(area.h, 1));
  pageLoaded_ = false;
  redrawWanted_ = true;
  return true;
}

void SdlBackend::DestroyTextures() {
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  picture_ = nullptr;
}

void SdlBackend::DestroyWindow() {
  DestroyTextures();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  screen_ = nullptr;
  showWanted_ = false;
}

void SdlBackend::CloseDisplay() {
  if (window_ == nullptr) return;
  SDL_StopTextInput();
  DestroyWindow();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The picture is shown by the next wait or poll, so that drawing it never
// stands between two changes of the speaker.
void SdlBackend::Present(const Screen& screen) {
  screen_ = &screen;
  showWanted_ = true;
}

bool SdlBackend::ShowPending() const {
  return window_ != nullptr && screen_ != nullptr && showWanted_;
}

void SdlBackend::ShowIfDue() {
  if (!ShowPending() || NowMicros() < nextShow_) return;
  showWanted_ = false;
  const int64_t start = NowMicros();
  // Remembers the longest showing of late, since a big change takes longer
  // than the small ones before it.
  if (Show()) showMicros_ = std::max(NowMicros() - start, showMicros_ - showMicros_ / 8);
}

int64_t SdlBackend::ShowBudget() const {
  return std::clamp(2 * showMicros_, kShortestShowBudgetMicros, kLongestShowBudgetMicros);
}

bool SdlBackend::Show() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect area = Letterbox(width, height);
  if ((area.w != scaler_->Width() || area.h != scaler_->Height()) && !CreateTextures())
    return false;
  const Screen::Page& page = screen_->Visible();
  SDL_Rect changed{0, 0, kScreenWidth, kScreenHeight};
  if (pageLoaded_ && !FindChange(page, shown_, changed)) {
    if (!redrawWanted_) return false;
  } else {
    DrawChange(page, changed);
  }
  redrawWanted_ = false;
  if (area.w < width || area.h < height) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, picture_, nullptr, &area);
  SDL_RenderPresent(renderer_);
  nextShow_ = NowMicros() + refreshMicros_;
  return true;
}

void SdlBackend::DrawChange(const Screen::Page& page, const SDL_Rect& changed) {
  const SDL_Rect reach = scaler_->Reach(changed);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, &reach, &pixels, &pitch) != 0) return;
  scaler_->Draw(page, reach, static_cast<uint8_t*>(pixels), pitch);
  SDL_UnlockTexture(picture_);
  shown_ = page;
  pageLoaded_ = true;
}

void SdlBackend::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  redrawWanted_ = showWanted_ = true;
}

// --- Keys, waits and the end --------------------------------------------------

bool SdlBackend::HandleEvent(const SDL_Event& event, const KeystrokeSink& keys) {
  switch (event.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return false;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redrawWanted_ = showWanted_ = true;
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures are gone with the device; the next show makes new ones.
      DestroyTextures();
      scaler_->Resize(0, 0);
      showWanted_ = true;
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (IsEnterKey(key.scancode) && (key.mod & KMOD_ALT) != 0) {
        if (event.key.repeat == 0) ToggleFullscreen();
      } else if (auto stroke = ControlKeystroke(key)) {
        keys(*stroke);
      } else {
        keypadKey_ = FindKeystroke(kKeypadKeys, key.scancode);
      }
      break;
    }
    case SDL_TEXTINPUT:
      keypadKey_.reset();  // the keypad typed a digit
      TypeText(event.text.text, keys);
      break;
  }
  return true;
}

void SdlBackend::CheckForEnd(const KeystrokeSink& keys) {
  if (window_ != nullptr) {
    // The text of a key press comes right after the press itself.
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type != SDL_TEXTINPUT) TypeKeypadKey(keys);
      if (!HandleEvent(event, keys)) EndAtOnce();
    }
    TypeKeypadKey(keys);
  }
  if (endRequested != 0) EndAtOnce();
}

void SdlBackend::TypeKeypadKey(const KeystrokeSink& keys) {
  if (keypadKey_) keys(*keypadKey_);
  keypadKey_.reset();
}

void SdlBackend::EndAtOnce() {
  CloseSpeaker();
  CloseDisplay();
  throw ProgramEnd{0};
}

void SdlBackend::Sleep(int64_t micros) {
  const int64_t now = NowMicros();
  const int64_t left = std::min(micros - now, kLongestSleepMicros);
  if (left <= 0) return;
  if (left <= kSpinMicros) {
    while (NowMicros() < micros) {
    }
    return;
  }
  if (window_ != nullptr && left > kPreciseSleepMicros) {
    // Returns early when the window has an event: keys land in the buffer as
    // they are typed.
    SDL_WaitEventTimeout(nullptr, static_cast<int>((left - kPreciseSleepMicros / 2) / 1000));
    return;
  }
  std::this_thread::sleep_until(start_ + std::chrono::microseconds(now + left - kSpinMicros));
}

// A wait ends on time: the picture is shown only while there is time for it,
// otherwise by the next wait or poll.
void SdlBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  for (;;) {
    CheckForEnd(keys);
    if (micros - NowMicros() > ShowBudget()) ShowIfDue();
    if (NowMicros() >= micros) return;
    const bool showInTime = ShowPending() && nextShow_ + ShowBudget() < micros;
    Sleep(showInTime ? std::min(micros, nextShow_) : micros);
  }
}

void SdlBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  bool typed = false;
  const KeystrokeSink noteTyped = [&](Keystroke key) {
    typed = true;
    keys(key);
  };
  for (;;) {
    CheckForEnd(noteTyped);
    if (typed) return;
    ShowIfDue();
    const int64_t later = NowMicros() + kLongestSleepMicros;
    Sleep(ShowPending() ? std::min(later, nextShow_) : later);
  }
}

void SdlBackend::PollKeystrokes(const KeystrokeSink& keys) {
  CheckForEnd(keys);
  ShowIfDue();
}

// --- The speaker ----------------------------------------------------------------

void SdlBackend::OpenSpeaker() {
  SDL_AudioSpec wanted{}, got{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = kBlockSamples;
  wanted.callback = FillSound;
  wanted.userdata = this;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    audioDevice_ =
        SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (audioDevice_ == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  if (audioDevice_ == 0) {
    std::fprintf(stderr, "wellenfloh: no sound device (%s); the game plays silently\n",
                 SDL_GetError());
    silenceReported_ = true;
    return;
  }
  // The latency covers a block being played, the next one being asked for,
  // and the request coming a little late.
  blockMicros_ = int64_t{got.samples} * 1000000 / got.freq;
  speaker_ = std::make_unique<LiveSpeaker>(
      got.freq, std::max(kShortestLatencyMicros, 2 * blockMicros_ + 5000));
  SDL_PauseAudioDevice(audioDevice_, 0);
}

void SdlBackend::FillSound(void* self, uint8_t* stream, int bytes) {
  auto* backend = static_cast<SdlBackend*>(self);
  backend->speaker_->Fill(backend->NowMicros(), reinterpret_cast<float*>(stream),
                          static_cast<size_t>(bytes) / sizeof(float));
}

void SdlBackend::SetSpeaker(uint16_t hz) {
  if (audioDevice_ == 0) return;
  SDL_LockAudioDevice(audioDevice_);
  speaker_->Change(NowMicros(), hz);
  SDL_UnlockAudioDevice(audioDevice_);
}

// Fades out what is sounding and lets the card play the fade before it closes.
void SdlBackend::CloseSpeaker() {
  if (audioDevice_ == 0) return;
  SDL_LockAudioDevice(audioDevice_);
  speaker_->Silence();
  SDL_UnlockAudioDevice(audioDevice_);
  std::this_thread::sleep_for(std::chrono::microseconds(2 * blockMicros_));
  SDL_CloseAudioDevice(audioDevice_);
  audioDevice_ = 0;
  speaker_.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace wellenfloh
