#include "machines/web/web_doorway.h"

#include <emscripten.h>

#include <iterator>
#include <utility>

#include "machines/recording/link_format.h"
#include "machines/shared/machine_controls.h"
#include "machines/shared/texts.h"

namespace wellenfloh {
namespace {

// ---- The program's calls into the page. Each hands its arguments, the
// memory's addresses among them, to the page's side of the doorway
// (Module.page, page-program.js), which reads and writes the memory.
//
// The bodies are JavaScript, which the C++ formatter would break.
// clang-format off
EM_JS(double, wf_page_machine_ms, (), { return Module.page.machineMs(); });
EM_JS(double, wf_page_time_of_day_ms, (), { return Module.page.timeOfDayMs(); });
// Unwinds the program (Asyncify) until the page wakes it.
EM_JS(void, wf_page_sleep_until, (double machineMs), {
  Asyncify.handleSleep((wakeUp) => Module.page.sleepUntil(machineMs, wakeUp));
});
EM_JS(void, wf_page_room, (int* size), { Module.page.room(size); });
EM_JS(int, wf_page_pixel_ratio, (), { return Module.page.pixelRatio(); });
EM_JS(void, wf_page_place_canvas, (int x, int y, int width, int height), {
  Module.page.placeCanvas(x, y, width, height);
});
EM_JS(void, wf_page_draw_pixels, (const uint32_t* pixels, int x, int y, int width, int height), {
  Module.page.drawPixels(pixels, x, y, width, height);
});
EM_JS(void, wf_page_save_picture, (const uint32_t* pixels, int width, int height, const char* name), {
  Module.page.savePicture(pixels, width, height, name);
});
EM_JS(void, wf_page_offer_download, (const uint8_t* bytes, size_t size, const char* name), {
  Module.page.offerDownload(bytes, size, name);
});
// What happened (0 none, 1 down, 2 up, 3 the page lost the keys), with the
// key's code and text written to the buffers given and its machine key.
EM_JS(int, wf_page_take_key, (char* code, int codeBytes, char* text, int textBytes, int* machine), {
  return Module.page.takeKey(code, codeBytes, text, textBytes, machine);
});
EM_JS(int, wf_page_restart_wanted, (), { return Module.page.restartWanted() ? 1 : 0; });
EM_JS(void, wf_page_running, (int running), { Module.page.programRunning(running !== 0); });
EM_JS(void, wf_page_mark, (const char* mark), { Module.page.mark(mark); });
EM_JS(void, wf_page_sounding, (int sounding), { Module.page.speakerSounding(sounding !== 0); });
EM_JS(void, wf_page_speaker, (int what, double a, double b), { Module.page.speaker(what, a, b); });
// The kept percent and mute (0 or 1); 0 if none is kept.
EM_JS(int, wf_page_saved_loudness, (int* percent, int* muted), {
  return Module.page.savedLoudness(percent, muted) ? 1 : 0;
});
EM_JS(void, wf_page_keep_loudness, (int percent, int muted), {
  Module.page.keepLoudness(percent, muted !== 0);
});
// clang-format on

PageProgram* program = nullptr;
int soundRate = 0;

// What the page last gave the program: a string or a file's bytes.
std::vector<uint8_t> inbox;

// A string for the page, valid until the next.
const char* Handed(std::string text) {
  static std::string handed;
  handed = std::move(text);
  return handed.c_str();
}

// The machine keys by the names the page's buttons give them.
struct NamedMachineKey {
  const char* Name;
  MachineKey Key;
};
constexpr NamedMachineKey kNamedMachineKeys[] = {
    {"pause", MachineKey::Pause},
    {"mute", MachineKey::Mute},
    {"louder", MachineKey::Louder},
    {"softer", MachineKey::Softer},
    {"fullscreen", MachineKey::Fullscreen},
    {"screenshot", MachineKey::Screenshot},
    {"save-recording", MachineKey::SaveRecording},
};
static_assert(std::size(kNamedMachineKeys) == static_cast<size_t>(MachineKey::SaveRecording),
              "a name for every machine key");

// Why a file cannot be replayed, by its kind (from the first after None).
constexpr Text kTroubleWords[] = {
    Text::FileEmpty, Text::FileForeign, Text::FileNewer, Text::FileShort, Text::FileDamaged,
};
static_assert(std::size(kTroubleWords) == static_cast<size_t>(RecordingTrouble::Damaged),
              "words for every trouble");

// The recording the page asks about, if there is one.
const RecordingEncoder* Recorded() { return program != nullptr ? program->Recorded() : nullptr; }

}  // namespace

double PageMachineMs() { return wf_page_machine_ms(); }
double PageTimeOfDayMs() { return wf_page_time_of_day_ms(); }
void PageSleepUntil(double machineMs) { wf_page_sleep_until(machineMs); }

PageRoom PageRoomSize() {
  int size[2] = {};
  wf_page_room(size);
  return {size[0], size[1]};
}

int PagePixelRatio() { return wf_page_pixel_ratio(); }

std::string RefusalOf(RecordingTrouble trouble) {
  if (trouble == RecordingTrouble::None) return "";
  return Say(Text::CannotReplay, {{"why", Say(kTroubleWords[static_cast<size_t>(trouble) - 1])}});
}

void PagePlaceCanvas(int x, int y, int width, int height) {
  wf_page_place_canvas(x, y, width, height);
}

void PageDrawPixels(const uint32_t* pixels, int x, int y, int width, int height) {
  wf_page_draw_pixels(pixels, x, y, width, height);
}

void PageSavePicture(const uint32_t* pixels, int width, int height, const std::string& name) {
  wf_page_save_picture(pixels, width, height, name.c_str());
}

void PageOfferDownload(const std::vector<uint8_t>& bytes, const std::string& name) {
  wf_page_offer_download(bytes.data(), bytes.size(), name.c_str());
}

bool TakePageKey(PageKey& key) {
  constexpr int kCodeBytes = 32, kTextBytes = 16;
  char code[kCodeBytes], text[kTextBytes];
  int machine = 0;
  const int what = wf_page_take_key(code, kCodeBytes, text, kTextBytes, &machine);
  if (what == 0) return false;
  key.What = what == 1 ? PageKey::Down : what == 2 ? PageKey::Up : PageKey::Blur;
  key.Code = code;
  key.Text = text;
  key.Machine = static_cast<MachineKey>(machine);
  return true;
}

bool PageRestartWanted() { return wf_page_restart_wanted() != 0; }
void TellPageRunning(bool running) { wf_page_running(running ? 1 : 0); }
void TellPageMark(const std::string& mark) { wf_page_mark(mark.c_str()); }

void TellPageSounding(bool sounding) { wf_page_sounding(sounding ? 1 : 0); }
void TellPageSpeaker(const SpeakerEvent& event) { wf_page_speaker(event.What, event.A, event.B); }
int PageSoundRate() { return soundRate; }

Loudness SavedLoudness() {
  Loudness loudness;
  int percent = 0, muted = 0;
  if (wf_page_saved_loudness(&percent, &muted) != 0) {
    loudness.Percent = percent;
    loudness.Muted = muted != 0;
  }
  return loudness;
}

void KeepLoudness(const Loudness& loudness) {
  wf_page_keep_loudness(loudness.Percent, loudness.Muted ? 1 : 0);
}

void AnswerPageWith(PageProgram& answering) { program = &answering; }

}  // namespace wellenfloh

using namespace wellenfloh;

// ---- The page's calls into the program; each is a function of the
// program's module (Module._wf_...), called from page-program.js alone.
extern "C" {

// Room for size bytes the page gives the program next: a string (without
// its end) or a file.
EMSCRIPTEN_KEEPALIVE uint8_t* wf_inbox(int size) {
  inbox.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
  return inbox.data();
}

// Which machine key the key whose code stands in the inbox is, 0 for none:
// the page asks in the key's own event, where it can keep the browser from
// acting on the key. character is the key's text in lower case, 0 for none.
EMSCRIPTEN_KEEPALIVE int wf_machine_key(int character, int ctrl, int alt) {
  const std::string code(inbox.begin(), inbox.end());
  return static_cast<int>(MachineKeyOfPageKey(code, character, ctrl != 0, alt != 0));
}

// {"pause":1,...}: the number of each machine key, by the name the page's
// buttons give it.
EMSCRIPTEN_KEEPALIVE const char* wf_machine_keys() {
  std::string json = "{";
  for (const NamedMachineKey& k : kNamedMachineKeys) {
    json += (json.size() > 1 ? ",\"" : "\"") + std::string(k.Name) +
            "\":" + std::to_string(static_cast<int>(k.Key));
  }
  return Handed(json + "}");
}

// Every machine's gamepad mapping, for the page's pads (PadKeysJson).
EMSCRIPTEN_KEEPALIVE const char* wf_pad_keys() { return Handed(PadKeysJson()); }

// The page's audio plays at sampleRate from now on.
EMSCRIPTEN_KEEPALIVE void wf_start_sound(int sampleRate) {
  soundRate = sampleRate;
  if (program != nullptr) program->StartSound(sampleRate);
}

EMSCRIPTEN_KEEPALIVE const uint8_t* wf_shown_page() {
  const Screen::Page* page = program != nullptr ? program->ShownPage() : nullptr;
  return page != nullptr ? (*page)[0].data() : nullptr;
}

EMSCRIPTEN_KEEPALIVE const char* wf_text_screen() {
  return Handed(program != nullptr ? program->TextScreen() : "");
}

EMSCRIPTEN_KEEPALIVE const char* wf_run_state() {
  return Handed(program != nullptr ? program->RunState() : "{}");
}

// The recording of the run so far, a whole file, or of the run that ended
// last; the page keeps it in its storage.
EMSCRIPTEN_KEEPALIVE const uint8_t* wf_recording_data() {
  const RecordingEncoder* recorded = Recorded();
  return recorded != nullptr ? recorded->Bytes().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int wf_recording_size() {
  const RecordingEncoder* recorded = Recorded();
  return recorded != nullptr ? static_cast<int>(recorded->Bytes().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE int wf_recording_ended() {
  const RecordingEncoder* recorded = Recorded();
  return recorded != nullptr && recorded->Ended();
}

// Why the file in the inbox cannot be replayed, empty if it can: the page
// asks before it ends the run going on.
// The file is given again to be replayed, so its room goes back here.
EMSCRIPTEN_KEEPALIVE const char* wf_replay_refusal() {
  Recording recording;
  std::string error;
  RecordingTrouble trouble = RecordingTrouble::None;
  ParseRecording(inbox.data(), inbox.size(), recording, error, trouble);
  std::vector<uint8_t>().swap(inbox);
  return Handed(RefusalOf(trouble));
}

// The player's language, chosen by the page: English (1) or German (0).
EMSCRIPTEN_KEEPALIVE void wf_use_language(int english) {
  UseLanguage(english != 0 ? Language::English : Language::German);
}

// Replays the recording in the inbox at speed, ending the run that goes on.
EMSCRIPTEN_KEEPALIVE void wf_replay_start(int speed) {
  if (program != nullptr) program->Replay(std::move(inbox), speed);
  inbox.clear();
}

// {"replaying":..,"speed":..,"frames":..,"report":".."}.
EMSCRIPTEN_KEEPALIVE const char* wf_replay_state() {
  return Handed(program != nullptr ? program->ReplayState() : "null");
}

// What the last finished game's replay proved: {"score":..,...} or null.
EMSCRIPTEN_KEEPALIVE const char* wf_last_proof() {
  return Handed(program != nullptr ? program->LastProof() : "null");
}

// How long an address that carries a recording may be (page-links.js).
EMSCRIPTEN_KEEPALIVE int wf_longest_link() { return static_cast<int>(kLongestLink); }

// How large a recording can be: the page refuses a larger file unread.
EMSCRIPTEN_KEEPALIVE int wf_largest_recording() { return static_cast<int>(kLargestRecording); }

}  // extern "C"
