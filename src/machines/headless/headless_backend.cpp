/*
 * Runs the program on a clock that moves only inside AdvanceTo, which the waiting and polling
 * calls use. The scripted keystrokes, sorted once at the start, and the alarms, kept sorted as
 * they are added, are merged there by due time. The speaker and page logs take their times from
 * the same now_. A run that passes its limit, or waits for a key that will not come, leaves by the
 * ProgramEnd that StopRun throws.
 */
#include "machines/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>

#include "pc/machine.h"
#include "pc/screen.h"

namespace wellenfloh {

HeadlessBackend::HeadlessBackend(Options options) : options_(std::move(options)) {
  // AdvanceTo walks the keys by index and never goes back, so they must be in time order; the
  // stable sort keeps keys of the same millisecond in the order typed.
  std::stable_sort(options_.Keys.begin(), options_.Keys.end(),
                   [](const TimedKeystroke& a, const TimedKeystroke& b) { return a.Ms < b.Ms; });
}

void HeadlessBackend::At(int64_t ms, std::function<void()> action) {
  const int64_t micros = ms * 1000;
  // The upper bound puts an alarm behind those of the same time, so they run in the order they
  // were added.
  auto pos = std::upper_bound(alarms_.begin(), alarms_.end(), micros,
                              [](int64_t t, const Alarm& a) { return t < a.Micros; });
  alarms_.insert(pos, Alarm{micros, std::move(action)});
}

bool HeadlessBackend::OpenDisplay() {
  displayOpen_ = options_.DisplayAvailable;
  return displayOpen_;
}

void HeadlessBackend::CloseDisplay() { displayOpen_ = false; }

void HeadlessBackend::AdvanceTo(int64_t micros, const KeystrokeSink& keys) {
  const int64_t limitMs =
      options_.UntilMs ? *options_.UntilMs : options_.BoundMs.value_or(INT64_MAX / 1000);
  const int64_t limit = limitMs * 1000;
  const int64_t target = std::min(std::max(micros, now_), limit);
  for (;;) {
    const int64_t keyTime =
        nextKey_ < options_.Keys.size() ? options_.Keys[nextKey_].Ms * 1000 : INT64_MAX;
    const int64_t alarmTime = alarms_.empty() ? INT64_MAX : alarms_.front().Micros;
    const int64_t due = std::min(keyTime, alarmTime);
    if (due > target) break;
    now_ = std::max(now_, due);
    // An alarm goes before a key of the same time. It is off the list before it runs, since its
    // action may call At and so move the elements of alarms_.
    if (alarmTime <= keyTime) {
      auto action = std::move(alarms_.front().Action);
      alarms_.erase(alarms_.begin());
      action();
    } else {
      keys(options_.Keys[nextKey_++].Key);
    }
  }
  now_ = target;
  if (micros > limit) {
    StopRun(options_.UntilMs
                ? "reached --until " + std::to_string(limitMs) + " ms"
                : "reached " + std::to_string(limitMs) + " ms, where a run without --until ends");
  }
}

void HeadlessBackend::WaitUntil(int64_t micros, const KeystrokeSink& keys) {
  AdvanceTo(micros, keys);
}

void HeadlessBackend::WaitForKeystroke(const KeystrokeSink& keys) {
  if (nextKey_ >= options_.Keys.size()) {
    // With an end time the clock still runs up to it, so that the alarms due by then happen;
    // AdvanceTo then stops the run itself.
    if (options_.UntilMs) AdvanceTo(INT64_MAX, keys);
    StopRun("the program waits for a key and the key script has none left");
  }
  AdvanceTo(options_.Keys[nextKey_].Ms * 1000, keys);
}

void HeadlessBackend::PollKeystrokes(const KeystrokeSink& keys) { AdvanceTo(now_, keys); }

void HeadlessBackend::SetSpeaker(uint16_t hz) { speaker_.push_back({now_, hz}); }

void HeadlessBackend::Present(const Screen& screen) {
  if (pages_.empty() || pages_.back().Page != screen.VisualPage) {
    pages_.push_back({now_, screen.VisualPage});
  }
}

void HeadlessBackend::StopRun(const std::string& why) {
  std::fprintf(stderr, "wellenfloh-sim: stopped at %lld ms: %s\n",
               static_cast<long long>(now_ / 1000), why.c_str());
  throw ProgramEnd{kStoppedExitCode};
}

}  // namespace wellenfloh
