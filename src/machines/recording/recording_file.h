#pragma once

#include <cstddef>
#include <cstdint>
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
//   header checksum       32 bits, CRC-32 of every byte before it
//   blocks                of events, until the block with the end event
//
// A block ends with a frame event, with the end event or, in a run that
// goes on long without a frame, once it holds kBlockBytes bytes:
//   length                16 bits, the number of event bytes (1 to 65535)
//   length check          16 bits, the length with every bit turned over
//   events                length bytes
//   block checksum        32 bits, CRC-32 of the events, going on from the
//                         checksum before it (the header's for the first)
// So the file is whole after every block, and a file cut anywhere after the
// header (the program killed, the disk full) reads up to its last whole
// block: the recording of a run as far as it went. A block that is there
// but whose checksum fails is damage, and the file is refused.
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
//
// Format 1, still read, has the same header without its checksum, then the
// events up to the end event in one piece, then a CRC-32 of every byte
// before it; a file of it that is cut short is refused.
inline constexpr char kRecordingMagic[8] = {'W', 'F', 'L', 'O', 'H', 'R', 'E', 'C'};
inline constexpr uint16_t kRecordingFormat = 2;
inline constexpr size_t kLongestGameVersion = 32;
inline constexpr size_t kBlockBytes = 4096;
// The largest recording a reader takes, and so the largest every recorder
// writes: about 26 hours of play, which no game comes near. A recording
// that reaches it ends there, as one cut off after its last whole block.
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
  uint16_t Format = kRecordingFormat;  // the format it was read in
};

// What is wrong with bytes that are no recording to replay, in a word that
// a machine can put in the player's language.
enum class RecordingTrouble { None, Empty, Foreign, Newer, Short, Damaged };

// The events of a recording as its file holds them, a byte or a few each,
// read one after the other: replayed, a recording takes no more memory than
// its file, however many events it holds. The last one is an end, if the
// recording holds its run to the end.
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
  friend bool ParseRecording(const uint8_t*, size_t, struct Recording&, std::string&,
                             RecordingTrouble&);
  explicit RecordedEvents(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // The events the reader found whole, of every block one after the other:
  // the clock and the calls count on across blocks.
  std::vector<uint8_t> bytes_;
};

struct Recording {
  RecordingHeader Header;
  RecordedEvents Events;
  // Whether the recording holds its run to the end; if not, it was cut off
  // after its last frame.
  bool Ended = true;
};

// Reads a recording from its bytes; false with a one-line reason in error
// ("is not a WELLENFLOH recording", "is damaged at byte 7", ...) and its
// kind in trouble for anything but an undamaged recording, whole or cut off
// after a block.
bool ParseRecording(const uint8_t* bytes, size_t size, Recording& recording, std::string& error,
                    RecordingTrouble& trouble);
inline bool ParseRecording(const uint8_t* bytes, size_t size, Recording& recording,
                           std::string& error) {
  RecordingTrouble trouble = RecordingTrouble::None;
  return ParseRecording(bytes, size, recording, error, trouble);
}

// Writes a recording in memory as the run goes: the bytes are a whole file
// after every block, up to its last frame (or its end).
class RecordingEncoder {
 public:
  explicit RecordingEncoder(const RecordingHeader& header);

  // Appends an event; nothing is added after an end event, or once the
  // recording is full.
  void Add(const RecordedEvent& event);
  // The file as far as its last block.
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // The frames in Bytes().
  int64_t Frames() const { return frames_; }
  bool Ended() const { return ended_; }
  // Whether the recording has reached kLargestRecording: it holds the run up
  // to its last block, and records nothing more.
  bool Full() const { return full_; }

 private:
  void PutNumber(uint64_t value);
  // value's lowest bytes, lowest first.
  void PutLittle(std::vector<uint8_t>& to, uint64_t value, size_t bytes);
  void CloseBlock();

  std::vector<uint8_t> bytes_;
  std::vector<uint8_t> block_;
  uint32_t crc_ = 0;
  int64_t lastReading_ = 0;
  uint64_t lastCall_ = 0;
  int64_t frames_ = 0;
  int64_t framesInBlock_ = 0;
  bool ended_ = false;
  bool full_ = false;
};

}  // namespace wellenfloh
