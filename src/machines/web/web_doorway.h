#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machines/recording/recording_file.h"
#include "machines/shared/loudness.h"
#include "machines/web/speaker_event.h"
#include "machines/web/web_keys.h"
#include "pc/screen.h"

namespace wellenfloh {

// The one doorway between the program and the page: every call of the
// program into the page and of the page into the program goes through
// web_doorway.cpp, and on the page's side through page-program.js, which
// alone touches the program's memory. docs/DEVELOPING.md lists both ways.

// ---- What the program asks of the page.

// The page's machine time in milliseconds: its clock without the spells
// the tab was hidden.
double PageMachineMs();
// The local time of day, in milliseconds since midnight.
double PageTimeOfDayMs();
// Lends the page the program's thread until machineMs, or until the page
// has news for the program.
void PageSleepUntil(double machineMs);

struct PageRoom {
  int Width = 0, Height = 0;
};
// The room for the picture, in device pixels.
PageRoom PageRoomSize();
// Device pixels to a CSS pixel, in whole pixels: at least 1.
int PagePixelRatio();
// Places the canvas at x, y, width by height device pixels within the room.
void PagePlaceCanvas(int x, int y, int width, int height);
// Copies rows of 32-bit pixels, in the canvas's order of colours, to the
// canvas at x, y.
void PageDrawPixels(const uint32_t* pixels, int x, int y, int width, int height);
// Offers rows of 32-bit pixels as a PNG download named name.
void PageSavePicture(const uint32_t* pixels, int width, int height, const std::string& name);
// Offers bytes as a download named name.
void PageOfferDownload(const std::vector<uint8_t>& bytes, const std::string& name);

// The oldest news of the page's keys, if there is any.
bool TakePageKey(PageKey& key);
// Whether the player asked for a new run since the last call.
bool PageRestartWanted();
// The program ended (false) or runs again (true).
void TellPageRunning(bool running);
// Why a file cannot be replayed, in the player's language; empty for none.
std::string RefusalOf(RecordingTrouble trouble);
// The mark on the picture changed to mark (empty: none), for the page to
// say it to a screen reader.
void TellPageMark(const std::string& mark);
// The speaker sounds (true) or falls silent (false): the page's audio may
// rest while it is silent.
void TellPageSounding(bool sounding);
// Hands event on to the speaker on the page's audio thread.
void TellPageSpeaker(const SpeakerEvent& event);
// The sample rate the page's audio plays at; 0 before it plays.
int PageSoundRate();

// The loudness the player set on an earlier visit, which the page keeps in
// the browser; the usual one on a first visit.
Loudness SavedLoudness();
void KeepLoudness(const Loudness& loudness);

// ---- What the page asks of the program, answered by the program that runs
// on the page's machine.
class PageProgram {
 public:
  virtual ~PageProgram() = default;
  // The page's audio plays at sampleRate from now on, for this run and
  // every one after it.
  virtual void StartSound(int sampleRate) = 0;
  // What the canvas shows; none before the machine runs.
  virtual const Screen::Page* ShownPage() const = 0;
  virtual std::string TextScreen() const = 0;
  // A JSON object: what the page's tests read of the run.
  virtual std::string RunState() const = 0;
  // The recording of the run so far, or of the run that ended last.
  virtual const RecordingEncoder* Recorded() const = 0;
  // Replays bytes at speed in place of the run that goes on.
  virtual void Replay(std::vector<uint8_t> bytes, int speed) = 0;
  // A JSON object: the replay going on, or how the last one went.
  virtual std::string ReplayState() const = 0;
  // A JSON object: what replaying the last finished game's recording
  // proved of it, "null" before there is one.
  virtual std::string LastProof() const = 0;
};

// The program that answers the page from now on.
void AnswerPageWith(PageProgram& program);

}  // namespace wellenfloh
