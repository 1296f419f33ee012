/*
 * Turns a run's events into a compact byte stream and reads it back. RecordingEncoder stores clock
 * readings and call numbers as differences, gathers events in a block and seals it with a checksum
 * that carries on from the one before. ParseRecording checks a file and hands its event bytes to
 * RecordedEvents, whose places decode them again one at a time with the same ReadEvent. Reader and
 * writer keep the same running reading and call number, so events can be read only from the front,
 * and Add and ReadEvent must change together.
 */
#include "machines/recording/recording_file.h"

#include <algorithm>
#include <cstring>

namespace wellenfloh {
namespace {

// The values are stored in files and have to fit the three bits OddHead gives them; changing their
// order would make existing recordings read wrongly.
enum EventCode : uint8_t { kKeyCode, kFrameCode, kDisplayCode, kMachineEndCode, kProgramEndCode };

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
// Far beyond any run, and far from overflowing when added up.
constexpr uint64_t kLargestStep = uint64_t{1} << 48;
constexpr size_t kChecksumBytes = 4;
constexpr size_t kBlockHeadBytes = 4;

// An odd head holds the kind in bits 1 to 3 and an argument above them; an even head is a clock
// step, doubled. A key two calls after the last one gives 2 << 4 | 0 << 1 | 1 = 33, and a frame's
// head is 3.
uint64_t OddHead(EventCode code, uint64_t arg) { return arg << 4 | uint64_t{code} << 1 | 1; }

// Reads the bytes of a recording, every read checked against the end.
class Cursor {
 public:
  Cursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool AtEnd() const { return pos_ == size_; }
  size_t Pos() const { return pos_; }
  size_t Left() const { return size_ - pos_; }

  bool Bytes(void* out, size_t n) {
    if (Left() < n) return false;
    std::memcpy(out, bytes_ + pos_, n);
    pos_ += n;
    return true;
  }
  void Skip(size_t n) { pos_ += std::min(n, Left()); }
  // n may be at most 8, the size of raw. If too few bytes are left, nothing is consumed and value
  // stays as it was.
  bool Little(uint64_t& value, int n) {
    uint8_t raw[8];
    if (!Bytes(raw, static_cast<size_t>(n))) return false;
    value = 0;
    for (int i = n - 1; i >= 0; --i) value = value << 8 | raw[i];
    return true;
  }
  // LEB128: seven bits a byte, lowest first; at most ten bytes, and the last
  // of them carries only the top bit of 64.
  bool Number(uint64_t& value) {
    // 300 is stored as AC 02: the first byte gives 44 and says that more follows, the second gives
    // 2 << 7 = 256.
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (AtEnd()) return false;
      const uint8_t byte = bytes_[pos_++];
      if (shift == 63 && byte > 1) return false;
      value |= uint64_t{byte & 0x7Fu} << shift;
      if ((byte & 0x80) == 0) return true;
    }
    return false;
  }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t pos_ = 0;
};

// Why a read stopped: the bytes ran out, or they made no sense, or they are
// another file's or a newer format's.
enum class Fault { None, Short, Damaged, Foreign, Newer };

Fault ReadHeader(Cursor& in, RecordingHeader& header, std::string& error) {
  char magic[sizeof kRecordingMagic];
  // Compares only as many bytes as there are, so that a file broken off inside the magic counts as
  // cut short and not as another file's.
  const size_t have = std::min(in.Left(), sizeof magic);
  in.Bytes(magic, have);
  if (std::memcmp(magic, kRecordingMagic, have) != 0) {
    error = "it is not a WELLENFLOH recording";
    return Fault::Foreign;
  }
  uint64_t format = 0, length = 0, checksum = 0, timeOfDay = 0;
  if (have < sizeof magic || !in.Little(format, 2)) return Fault::Short;
  // Judged before anything else is read, since a newer format may lay out the rest differently.
  if (format > kRecordingFormat) {
    error = "it was made by a newer WELLENFLOH (recording format " + std::to_string(format) +
            "; this one reads format " + std::to_string(kRecordingFormat) + ")";
    return Fault::Newer;
  }
  if (format == 0) return Fault::Damaged;
  if (!in.Little(length, 1)) return Fault::Short;
  if (length == 0 || length > kLongestGameVersion) return Fault::Damaged;
  header.GameVersion.resize(length);
  if (!in.Bytes(header.GameVersion.data(), length)) return Fault::Short;
  for (const char c : header.GameVersion) {
    // Bytes from 0x80 up are refused whether char is signed or not: they are then either negative
    // or above 0x7E.
    if (c < 0x20 || c > 0x7E) return Fault::Damaged;
  }
  if (!in.Little(checksum, 4) || !in.Little(timeOfDay, 8)) return Fault::Short;
  if (timeOfDay >= static_cast<uint64_t>(kMicrosPerDay)) return Fault::Damaged;
  header.SpriteChecksum = static_cast<uint32_t>(checksum);
  header.StartTimeOfDayMicros = static_cast<int64_t>(timeOfDay);
  header.Format = static_cast<uint16_t>(format);
  return Fault::None;
}

// One event after the reading and the call of the events before; an end
// event is the last.
Fault ReadEvent(Cursor& in, int64_t& reading, uint64_t& call, RecordedEvent& event) {
  uint64_t head = 0;
  if (!in.Number(head)) return in.AtEnd() ? Fault::Short : Fault::Damaged;
  if ((head & 1) == 0) {
    const uint64_t step = head >> 1;
    // The step is bounded before it is added, so the sum cannot overflow.
    if (step > kLargestStep || reading + static_cast<int64_t>(step) > kLongestRunMicros) {
      return Fault::Damaged;
    }
    reading += static_cast<int64_t>(step);
    event = {RecordedEvent::Clock, reading, 0, {}};
    return Fault::None;
  }
  const uint64_t arg = head >> 4;
  // Calls are counted from 1: a keystroke or an end needs one.
  auto nextCall = [&] {
    if (arg > kLargestStep) return false;
    call += arg;
    // An argument of 0 means the same call as the event before, which is an error only while no
    // call has been named yet.
    return call != 0;
  };
  switch (head >> 1 & 7) {
    case kKeyCode: {
      uint8_t stroke[2];
      if (!nextCall()) return Fault::Damaged;
      if (!in.Bytes(stroke, 2)) return Fault::Short;
      event = {RecordedEvent::Key, 0, call, {stroke[0], stroke[1]}};
      return Fault::None;
    }
    case kFrameCode: {
      uint64_t checksum = 0;
      if (arg != 0) return Fault::Damaged;
      if (!in.Little(checksum, 4)) return Fault::Short;
      event = {RecordedEvent::Frame, static_cast<int64_t>(checksum), 0, {}};
      return Fault::None;
    }
    case kDisplayCode:
      if (arg > 1) return Fault::Damaged;
      event = {RecordedEvent::Display, static_cast<int64_t>(arg), 0, {}};
      return Fault::None;
    case kMachineEndCode: {
      uint64_t code = 0, step = 0;
      if (!nextCall()) return Fault::Damaged;
      if (!in.Number(code) || !in.Number(step)) return in.AtEnd() ? Fault::Short : Fault::Damaged;
      if (code > 255 || step > kLargestStep ||
          reading + static_cast<int64_t>(step) > kLongestRunMicros) {
        return Fault::Damaged;
      }
      // The time of the end goes into the event alone; reading need not move, as no event follows.
      event = {RecordedEvent::MachineEnd,
               static_cast<int64_t>(code),
               call,
               {},
               reading + static_cast<int64_t>(step)};
      return Fault::None;
    }
    case kProgramEndCode:
      if (arg > 255) return Fault::Damaged;
      event = {RecordedEvent::ProgramEnd, static_cast<int64_t>(arg), 0, {}};
      return Fault::None;
    default:
      return Fault::Damaged;
  }
}

bool IsEnd(const RecordedEvent& event) {
  return event.What == RecordedEvent::MachineEnd || event.What == RecordedEvent::ProgramEnd;
}

// Where the events of a recording stand as they are read: the bytes of the
// events read whole, and whether the end was among them.
struct EventReader {
  std::vector<uint8_t> Bytes;
  bool Ended = false;
  int64_t Reading = 0;
  uint64_t Call = 0;

  // Reads the events in from, whose bytes start at first, up to its end or
  // up to the end event; offset is where first stands in the file.
  Fault ReadAll(Cursor& from, const uint8_t* first, size_t offset, std::string& error) {
    while (!Ended && !from.AtEnd()) {
      const size_t at = from.Pos();
      RecordedEvent event;
      const Fault fault = ReadEvent(from, Reading, Call, event);
      if (fault == Fault::Damaged) error = "it is damaged at byte " + std::to_string(offset + at);
      if (fault != Fault::None) return fault;
      // Only events read whole are kept, without the block heads and checksums between them, so
      // that those of all blocks stand in one piece and can be walked without knowing the format.
      Bytes.insert(Bytes.end(), first + at, first + from.Pos());
      Ended = IsEnd(event);
    }
    return Fault::None;
  }
};

// Format 1: the events in one piece, the file's checksum after them.
Fault ReadWholeRun(const uint8_t* bytes, Cursor& in, EventReader& events, std::string& error) {
  // The cursor has already passed the header and counts from the start of the file, so first is
  // the file's start and the offset is 0.
  if (const Fault fault = events.ReadAll(in, bytes, 0, error); fault != Fault::None) return fault;
  if (!events.Ended) return Fault::Short;
  uint64_t stored = 0;
  const size_t body = in.Pos();
  if (!in.Little(stored, kChecksumBytes)) return Fault::Short;
  if (!in.AtEnd()) {
    error = "it is damaged: bytes follow the end of the run";
    return Fault::Damaged;
  }
  // The checksum covers the header and the events. It is compared last, so that a file that lost
  // its end is reported as short and not as damaged.
  if (Crc32(bytes, body) != stored) {
    error = "it is damaged: its checksum does not match";
    return Fault::Damaged;
  }
  return Fault::None;
}

// Where the zeros at the end of a file of size bytes begin: size if it ends
// in another byte.
size_t ZeroTail(const uint8_t* bytes, size_t size) {
  while (size > 0 && bytes[size - 1] == 0) --size;
  return size;
}

// Format 2: the header's checksum, then blocks up to the end event or up to
// where the file was cut off.
Fault ReadBlocks(const uint8_t* bytes, Cursor& in, EventReader& events, std::string& error) {
  uint64_t stored = 0;
  const size_t header = in.Pos();
  if (!in.Little(stored, kChecksumBytes)) return Fault::Short;
  // Each block's checksum carries on from this one, so a block missing from the middle, or taken
  // from another recording, shows up even if it is intact in itself.
  uint32_t crc = Crc32(bytes, header);
  if (crc != stored) {
    error = "it is damaged: its header's checksum does not match";
    return Fault::Damaged;
  }
  // After a crash a file can have its full size while its last data never reached the disk and
  // reads as zeros. What reaches into this tail is treated as cut off, not as damaged.
  const size_t zeros = ZeroTail(bytes, in.Pos() + in.Left());
  while (!in.AtEnd()) {
    const size_t at = in.Pos();
    if (events.Ended) {
      error = "it is damaged: bytes follow the end of the run";
      return Fault::Damaged;
    }
    uint64_t length = 0, check = 0;
    if (!in.Little(length, 2) || !in.Little(check, 2)) break;  // cut off
    // The length is followed by its complement: 100 is 0x0064 and 0xFF9B, which give 0xFFFF
    // together. Without this a damaged length could point past the end and pass for a file cut
    // off.
    if (length == 0 || (length ^ check) != 0xFFFF) {
      if (at + kBlockHeadBytes > zeros) break;  // cut off, the rest zeros
      error = "it is damaged at byte " + std::to_string(at);
      return Fault::Damaged;
    }
    if (in.Left() < length + kChecksumBytes) break;  // cut off
    const uint8_t* block = bytes + in.Pos();
    Cursor blockIn(block, length);
    in.Skip(length);
    crc = Crc32(block, length, crc);
    in.Little(stored, kChecksumBytes);
    // The position is now behind the block's checksum, so this holds if the zeros begin anywhere
    // before that. A checksum that merely ends in a zero byte still matches and does not come
    // here.
    if (crc != stored && in.Pos() > zeros) break;  // cut off, the rest zeros
    if (crc != stored) {
      error = "it is damaged: the checksum of the block at byte " + std::to_string(at) +
              " does not match";
      return Fault::Damaged;
    }
    const size_t first = at + kBlockHeadBytes;
    const Fault fault = events.ReadAll(blockIn, block, first, error);
    if (fault == Fault::None && !blockIn.AtEnd()) {
      error = "it is damaged: events follow the end of the run at byte " +
              std::to_string(first + blockIn.Pos());
      return Fault::Damaged;
    }
    if (fault != Fault::None) {
      // ReadAll words only damage, so events that run out at the end of the block get their
      // message here. They count as damage, not as a short file, because the checksum has already
      // matched.
      if (error.empty()) error = "it is damaged at byte " + std::to_string(first + blockIn.Pos());
      return Fault::Damaged;  // a whole block holds whole events
    }
  }
  // A file that was cut off is still good: the events of its whole blocks count, and events.Ended,
  // left false, tells that the run's end is missing.
  return Fault::None;
}

}  // namespace

bool ParseRecording(const uint8_t* bytes, size_t size, Recording& recording, std::string& error,
                    RecordingTrouble& trouble) {
  recording = Recording{};
  error.clear();
  trouble = RecordingTrouble::None;
  if (size == 0) {
    error = "it is empty";
    trouble = RecordingTrouble::Empty;
    return false;
  }
  Cursor in(bytes, size);
  recording.Ended = false;
  EventReader events;
  Fault fault = ReadHeader(in, recording.Header, error);
  if (fault == Fault::None) {
    fault = recording.Header.Format == 1 ? ReadWholeRun(bytes, in, events, error)
                                         : ReadBlocks(bytes, in, events, error);
  }
  // A format 2 file gets here only if it breaks off before the end of its header's checksum; later
  // cuts are accepted by ReadBlocks. In format 1 a cut anywhere makes the file short.
  if (fault == Fault::Short) error = "it is cut short (" + std::to_string(size) + " bytes)";
  if (fault == Fault::Damaged && error.empty())
    error = "it is damaged at byte " + std::to_string(in.Pos());
  // Indexed by the value of Fault, so the entries must stay in the order of that enum.
  constexpr RecordingTrouble kTroubleOfFault[] = {
      RecordingTrouble::None, RecordingTrouble::Short, RecordingTrouble::Damaged,
      RecordingTrouble::Foreign, RecordingTrouble::Newer};
  trouble = kTroubleOfFault[static_cast<int>(fault)];
  // The events are handed over only on success; after a failure the header may still be partly
  // filled in.
  if (fault != Fault::None) return false;
  recording.Events = RecordedEvents(std::move(events.Bytes));
  recording.Ended = events.Ended;
  return true;
}

RecordedEvents::Place RecordedEvents::First() const {
  Place place;
  // The place points into bytes_ without copying, so it may be used only while this object lives
  // and its bytes stay where they are.
  place.bytes_ = bytes_.data();
  place.size_ = bytes_.size();
  place.Next();
  return place;
}

void RecordedEvents::Place::Next() {
  // Set first, so that each early return, for no bytes left or an event that cannot be read,
  // leaves the place at its end.
  atEnd_ = true;
  if (pos_ >= size_) return;
  Cursor in(bytes_ + pos_, size_ - pos_);
  if (ReadEvent(in, reading_, call_, event_) != Fault::None) return;
  // The cursor began at pos_, so its position is the length of the event just read. The running
  // reading_ and call_ stay in the place for the next one.
  pos_ += in.Pos();
  atEnd_ = false;
}

RecordingEncoder::RecordingEncoder(const RecordingHeader& header) {
  bytes_.assign(kRecordingMagic, kRecordingMagic + sizeof kRecordingMagic);
  PutLittle(bytes_, kRecordingFormat, 2);
  // A longer version would be refused by ReadHeader, as would an empty one.
  const std::string version = header.GameVersion.substr(0, kLongestGameVersion);
  PutLittle(bytes_, version.size(), 1);
  bytes_.insert(bytes_.end(), version.begin(), version.end());
  PutLittle(bytes_, header.SpriteChecksum, 4);
  PutLittle(bytes_, static_cast<uint64_t>(header.StartTimeOfDayMicros), 8);
  // Kept in crc_ as the start of the chain that the blocks carry on.
  crc_ = Crc32(bytes_.data(), bytes_.size());
  PutLittle(bytes_, crc_, kChecksumBytes);
}

void RecordingEncoder::PutLittle(std::vector<uint8_t>& to, uint64_t value, size_t bytes) {
  uint8_t raw[8];
  for (size_t i = 0; i < bytes; ++i) raw[i] = static_cast<uint8_t>(value >> (8 * i));
  to.insert(to.end(), raw, raw + bytes);
}

void RecordingEncoder::PutNumber(uint64_t value) {
  uint8_t raw[10];
  size_t n = 0;
  do {
    const auto low = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    // The top bit says that more bytes follow. A value of 0 still takes one byte, which is why the
    // loop tests at its end.
    raw[n++] = value != 0 ? low | 0x80 : low;
  } while (value != 0);
  block_.insert(block_.end(), raw, raw + n);
}

void RecordingEncoder::CloseBlock() {
  const size_t length = block_.size();
  // A block that would pass the limit is left out whole, so the file still ends behind a complete
  // block, and Add takes nothing more. If the end event was in it, the file reads like one that
  // was cut off.
  if (bytes_.size() + kBlockHeadBytes + length + kChecksumBytes > kLargestRecording) {
    full_ = true;
    return;
  }
  PutLittle(bytes_, length, 2);
  PutLittle(bytes_, length ^ 0xFFFF, 2);
  bytes_.insert(bytes_.end(), block_.begin(), block_.end());
  crc_ = Crc32(block_.data(), length, crc_);
  PutLittle(bytes_, crc_, kChecksumBytes);
  block_.clear();
  // Frames count only once their block is in bytes_, so frames_ agrees with what a reader of those
  // bytes finds.
  frames_ += framesInBlock_;
  framesInBlock_ = 0;
}

void RecordingEncoder::Add(const RecordedEvent& event) {
  if (ended_ || full_) return;
  switch (event.What) {
    case RecordedEvent::Clock:
      // The shift leaves the low bit clear, which marks a clock step: 1000 microseconds become
      // 2000, two bytes. Readings must not run backwards, since a negative step would turn into a
      // number ReadEvent refuses.
      PutNumber(static_cast<uint64_t>(event.Value - lastReading_) << 1);
      lastReading_ = event.Value;
      break;
    case RecordedEvent::Key:
      PutNumber(OddHead(kKeyCode, event.Call - lastCall_));
      lastCall_ = event.Call;
      block_.insert(block_.end(), {event.Stroke.Char, event.Stroke.Scan});
      break;
    case RecordedEvent::Frame:
      PutNumber(OddHead(kFrameCode, 0));
      PutLittle(block_, static_cast<uint64_t>(event.Value), 4);
      ++framesInBlock_;
      break;
    case RecordedEvent::Display:
      PutNumber(OddHead(kDisplayCode, event.Value != 0 ? 1 : 0));
      break;
    case RecordedEvent::MachineEnd:
      PutNumber(OddHead(kMachineEndCode, event.Call - lastCall_));
      // Cut to a byte because ReadEvent refuses codes above 255; -1 comes back as 255.
      PutNumber(static_cast<uint64_t>(event.Value) & 0xFF);
      // An end timed before the last reading is stored as a step of 0, as a negative one would
      // become a huge unsigned number.
      PutNumber(static_cast<uint64_t>(std::max(event.At - lastReading_, int64_t{0})));
      ended_ = true;
      break;
    case RecordedEvent::ProgramEnd:
      PutNumber(OddHead(kProgramEndCode, static_cast<uint64_t>(event.Value) & 0xFF));
      ended_ = true;
      break;
  }
  // A frame closes its block at once, together with the readings and keys that led up to it, so
  // the bytes can be saved after any frame. The size limit closes blocks in long stretches without
  // a frame, whose length must still fit the two bytes of the block's head.
  if (framesInBlock_ > 0 || ended_ || block_.size() >= kBlockBytes) CloseBlock();
}

}  // namespace wellenfloh
