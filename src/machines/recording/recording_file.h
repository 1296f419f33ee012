#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "pc/backend.h"

namespace wellenfloh {

// A recording holds what a program observed of its machine, in the order it
// observed it: the time of day at start, every clock reading, every keystroke
// with the call that delivered it, whether the display opened, a checksum of
// the page at the end of every frame, and how the run ended. Given the same
// observations the program does the same things, so a recording replays a
// run exactly.
//
// The file, all numbers little-endian:
//   "WFLOHREC"            8 bytes
//   format version        16 bits (kRecordingFormat)
//   game version          1 byte length n (1 to 32), n printable ASCII bytes
//   sprite checksum       32 bits, CRC-32 of the sprite files the run loaded
//   time of day at start  64 bits, microseconds since midnight
//   events                until the first end event
//   file checksum         32 bits, CRC-32 of every byte before it
//
// An event starts with an unsigned LEB128 number h. An even h is a clock
// reading h / 2 microseconds after the one before (the first after 0); a
// reading, or a machine end, past kLongestRunMicros is damaged. An
// odd h is (arg << 4 | kind << 1 | 1) with these kinds:
//   0 keystroke   arg: calls that take keys since the keystroke or end
//                 before; then the character and the scan code, a byte each
//   1 frame       arg 0; then the page checksum, 32 bits
//   2 display     arg 1 if the display opened, 0 if not
//   3 machine end the machine ended the program inside a call that takes
//                 keys; arg as for a keystroke; then the exit code and the
//                 microseconds from the last reading to the end, LEB128 each
//   4 program end the program ended by itself; arg is the exit code
inline constexpr char kRecordingMagic[8] = {'W', 'F', 'L', 'O', 'H', 'R', 'E', 'C'};
inline constexpr uint16_t kRecordingFormat = 1;
inline constexpr size_t kLongestGameVersion = 32;
// No game of this program comes near it: about 16 hours of play.
inline constexpr size_t kLargestRecording = 16 * 1024 * 1024;

uint32_t Crc32(const void* bytes, size_t size, uint32_t previous = 0);

struct RecordedEvent {
  enum Kind : uint8_t { Clock, Key, Frame, Display, MachineEnd, ProgramEnd };
  Kind What = Clock;
  // Clock: the reading in microseconds; Frame: the page checksum; Display: 1
  // if it opened; MachineEnd, ProgramEnd: the exit code.
  int64_t Value = 0;
  // Key, MachineEnd: the number of the call that took keys, from 1.
  uint64_t Call = 0;
  Keystroke Stroke;
  // MachineEnd: the machine's clock when it ended the program.
  int64_t At = 0;
};

struct RecordingHeader {
  std::string GameVersion;
  uint32_t SpriteChecksum = 0;
  int64_t StartTimeOfDayMicros = 0;
};

// The events of a recording as its file holds them, a byte or a few each,
// read one after the other: replayed, a recording takes no more memory than
// its file, however many events it holds. The last one is an end.
class RecordedEvents {
 public:
  // A place among the events, and the event there.
  class Place {
   public:
    bool AtEnd() const { return atEnd_; }
    const RecordedEvent& Event() const { return event_; }
    // On to the next event, or past the last.
    void Next();

   private:
    friend class RecordedEvents;
    const uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    int64_t reading_ = 0;
    uint64_t call_ = 0;
    RecordedEvent event_;
    bool atEnd_ = true;
  };

  RecordedEvents() = default;
  // The first event.
  Place First() const;

 private:
  friend bool ParseRecording(const uint8_t*, size_t, struct Recording&, std::string&);
  explicit RecordedEvents(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::vector<uint8_t> bytes_;  // events the reader found whole
};

struct Recording {
  RecordingHeader Header;
  RecordedEvents Events;
};

// Reads a whole recording; false with a one-line reason in error ("is cut
// short", "is not a WELLENFLOH recording", ...) for anything but a complete,
// undamaged recording of this format.
bool ReadRecording(const std::string& path, Recording& recording, std::string& error);
bool ParseRecording(const uint8_t* bytes, size_t size, Recording& recording, std::string& error);

// Writes a recording as the run goes; each frame reaches the disk when it
// ends. The first failure closes and removes the file, and nothing more is
// written; so does the end of a writer whose run never ended.
class RecordingWriter {
 public:
  RecordingWriter() = default;
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // Creates path and writes the header; false with the reason in error if
  // path cannot be created. A header that cannot be written fails as any
  // later event does.
  bool Open(const std::string& path, const RecordingHeader& header, std::string& error);
  // Appends an event; an end event also closes the file. false once writing
  // has failed, with the reason in error.
  bool Add(const RecordedEvent& event);
  bool IsOpen() const { return file_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  void Put(const void* bytes, size_t size);
  // value's lowest bytes, lowest first.
  void PutLittle(uint64_t value, size_t bytes);
  void PutNumber(uint64_t value);
  void Flush();
  void Finish();
  void Fail();
  void RemoveFile() const;

  std::FILE* file_ = nullptr;
  std::string path_;  // empty if the file is none of our own to remove
  std::string error_;
  uint32_t crc_ = 0;
  int64_t lastReading_ = 0;
  uint64_t lastCall_ = 0;
};

}  // namespace wellenfloh
