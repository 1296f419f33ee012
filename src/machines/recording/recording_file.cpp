#include "machines/recording/recording_file.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "machines/desktop/file_system.h"
#include "machines/desktop/safe_file.h"

namespace wellenfloh {
namespace {

enum EventCode : uint8_t { kKeyCode, kFrameCode, kDisplayCode, kMachineEndCode, kProgramEndCode };

constexpr int64_t kMicrosPerDay = 86400LL * 1000000;
// Far beyond any run, and far from overflowing when added up.
constexpr uint64_t kLargestStep = uint64_t{1} << 48;
constexpr size_t kTrailerBytes = 4;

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

// Why a read stopped: the bytes ran out, or they made no sense.
enum class Fault { None, Short, Damaged };

Fault ReadHeader(Cursor& in, RecordingHeader& header, std::string& error) {
  char magic[sizeof kRecordingMagic];
  const size_t have = std::min(in.Left(), sizeof magic);
  in.Bytes(magic, have);
  if (std::memcmp(magic, kRecordingMagic, have) != 0) {
    error = "it is not a WELLENFLOH recording";
    return Fault::Damaged;
  }
  uint64_t format = 0, length = 0, checksum = 0, timeOfDay = 0;
  if (have < sizeof magic || !in.Little(format, 2)) return Fault::Short;
  if (format > kRecordingFormat) {
    error = "it was made by a newer WELLENFLOH (recording format " + std::to_string(format) +
            "; this one reads format " + std::to_string(kRecordingFormat) + ")";
    return Fault::Damaged;
  }
  if (format == 0) return Fault::Damaged;
  if (!in.Little(length, 1)) return Fault::Short;
  if (length == 0 || length > kLongestGameVersion) return Fault::Damaged;
  header.GameVersion.resize(length);
  if (!in.Bytes(header.GameVersion.data(), length)) return Fault::Short;
  for (const char c : header.GameVersion) {
    if (c < 0x20 || c > 0x7E) return Fault::Damaged;
  }
  if (!in.Little(checksum, 4) || !in.Little(timeOfDay, 8)) return Fault::Short;
  if (timeOfDay >= static_cast<uint64_t>(kMicrosPerDay)) return Fault::Damaged;
  header.SpriteChecksum = static_cast<uint32_t>(checksum);
  header.StartTimeOfDayMicros = static_cast<int64_t>(timeOfDay);
  return Fault::None;
}

// One event after the reading and the call of the events before; an end
// event is the last.
Fault ReadEvent(Cursor& in, int64_t& reading, uint64_t& call, RecordedEvent& event) {
  uint64_t head = 0;
  if (!in.Number(head)) return in.AtEnd() ? Fault::Short : Fault::Damaged;
  if ((head & 1) == 0) {
    const uint64_t step = head >> 1;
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
      event = {RecordedEvent::MachineEnd, static_cast<int64_t>(code), call, {},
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

// The whole file, if it is a regular file of a sensible size.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  int failure = 0;
  const ReadTrouble trouble = ReadWholeFile(path, kLargestRecording, bytes, failure);
  error = ReadTroubleWords(trouble, failure, "it is too large to be a WELLENFLOH recording");
  return trouble == ReadTrouble::None;
}

}  // namespace

uint32_t Crc32(const void* bytes, size_t size, uint32_t previous) {
  uLong crc = previous;
  const auto* p = static_cast<const Bytef*>(bytes);
  // zlib counts in uInt; a page or a file is far below, but stay exact.
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    crc = crc32(crc, p, chunk);
    p += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

bool ParseRecording(const uint8_t* bytes, size_t size, Recording& recording, std::string& error) {
  recording = Recording{};
  if (size == 0) {
    error = "it is empty";
    return false;
  }
  Cursor in(bytes, size);
  Fault fault = ReadHeader(in, recording.Header, error);
  const size_t firstEvent = in.Pos();
  int64_t reading = 0;
  uint64_t call = 0;
  for (bool ended = false; fault == Fault::None && !ended;) {
    const size_t at = in.Pos();
    RecordedEvent event;
    fault = ReadEvent(in, reading, call, event);
    ended = fault == Fault::None && IsEnd(event);
    if (fault == Fault::Damaged) error = "it is damaged at byte " + std::to_string(at);
  }
  if (fault == Fault::None && in.Left() < kTrailerBytes) fault = Fault::Short;
  if (fault == Fault::None && in.Left() > kTrailerBytes) {
    error = "it is damaged: bytes follow the end of the run";
    fault = Fault::Damaged;
  }
  if (fault == Fault::Short) error = "it is cut short (" + std::to_string(size) + " bytes)";
  if (fault == Fault::Damaged && error.empty()) error = "it is damaged at byte " + std::to_string(in.Pos());
  if (fault != Fault::None) return false;

  uint64_t stored = 0;
  const size_t body = in.Pos();
  in.Little(stored, kTrailerBytes);
  if (Crc32(bytes, body) != stored) {
    error = "it is damaged: its checksum does not match";
    return false;
  }
  recording.Events = RecordedEvents(std::vector<uint8_t>(bytes + firstEvent, bytes + body));
  return true;
}

RecordedEvents::Place RecordedEvents::First() const {
  Place place;
  place.bytes_ = bytes_.data();
  place.size_ = bytes_.size();
  place.Next();
  return place;
}

void RecordedEvents::Place::Next() {
  atEnd_ = true;
  if (pos_ >= size_) return;
  Cursor in(bytes_ + pos_, size_ - pos_);
  if (ReadEvent(in, reading_, call_, event_) != Fault::None) return;
  pos_ += in.Pos();
  atEnd_ = false;
}

bool ReadRecording(const std::string& path, Recording& recording, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes, error)) return false;
  return ParseRecording(bytes.data(), bytes.size(), recording, error);
}

RecordingWriter::~RecordingWriter() {
  // A run that never ended leaves no recording of it.
  if (file_ != nullptr) {
    std::fclose(file_);
    RemoveFile();
  }
}

bool RecordingWriter::Open(const std::string& path, const RecordingHeader& header,
                           std::string& error) {
  bool regular = false;
  const int fd = OpenToWrite(path, regular);
  if (fd < 0 || (file_ = ::fdopen(fd, "wb")) == nullptr) {
    error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  // Only a file of our own is removed when the recording fails, never a
  // device or a pipe that stood under the name.
  if (regular) path_ = path;
  Put(kRecordingMagic, sizeof kRecordingMagic);
  PutLittle(kRecordingFormat, 2);
  const std::string version = header.GameVersion.substr(0, kLongestGameVersion);
  PutLittle(version.size(), 1);
  Put(version.data(), version.size());
  PutLittle(header.SpriteChecksum, 4);
  PutLittle(static_cast<uint64_t>(header.StartTimeOfDayMicros), 8);
  Flush();
  return true;
}

void RecordingWriter::Put(const void* bytes, size_t size) {
  if (file_ == nullptr) return;
  crc_ = Crc32(bytes, size, crc_);
  if (std::fwrite(bytes, 1, size, file_) != size) Fail();
}

void RecordingWriter::PutLittle(uint64_t value, size_t bytes) {
  uint8_t raw[8];
  for (size_t i = 0; i < bytes; ++i) raw[i] = static_cast<uint8_t>(value >> (8 * i));
  Put(raw, bytes);
}

void RecordingWriter::PutNumber(uint64_t value) {
  uint8_t bytes[10];
  size_t n = 0;
  do {
    bytes[n] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
    if (value != 0) bytes[n] |= 0x80;
    ++n;
  } while (value != 0);
  Put(bytes, n);
}

void RecordingWriter::Flush() {
  if (file_ != nullptr && std::fflush(file_) != 0) Fail();
}

void RecordingWriter::Fail() {
  error_ = std::strerror(errno);
  std::fclose(file_);
  file_ = nullptr;
  RemoveFile();
}

void RecordingWriter::RemoveFile() const {
  if (!path_.empty()) wellenfloh::RemoveFile(path_);
}

void RecordingWriter::Finish() {
  PutLittle(crc_, kTrailerBytes);
  Flush();
  if (file_ == nullptr) return;
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) {
    error_ = std::strerror(errno);
    RemoveFile();
  }
}

bool RecordingWriter::Add(const RecordedEvent& event) {
  if (file_ == nullptr) return false;
  switch (event.What) {
    case RecordedEvent::Clock:
      PutNumber(static_cast<uint64_t>(event.Value - lastReading_) << 1);
      lastReading_ = event.Value;
      break;
    case RecordedEvent::Key: {
      PutNumber(OddHead(kKeyCode, event.Call - lastCall_));
      lastCall_ = event.Call;
      const uint8_t stroke[2] = {event.Stroke.Char, event.Stroke.Scan};
      Put(stroke, 2);
      break;
    }
    case RecordedEvent::Frame: {
      PutNumber(OddHead(kFrameCode, 0));
      PutLittle(static_cast<uint64_t>(event.Value), 4);
      Flush();
      break;
    }
    case RecordedEvent::Display:
      PutNumber(OddHead(kDisplayCode, event.Value != 0 ? 1 : 0));
      break;
    case RecordedEvent::MachineEnd:
      PutNumber(OddHead(kMachineEndCode, event.Call - lastCall_));
      PutNumber(static_cast<uint64_t>(event.Value) & 0xFF);
      PutNumber(static_cast<uint64_t>(std::max(event.At - lastReading_, int64_t{0})));
      Finish();
      break;
    case RecordedEvent::ProgramEnd:
      PutNumber(OddHead(kProgramEndCode, static_cast<uint64_t>(event.Value) & 0xFF));
      Finish();
      break;
  }
  return file_ != nullptr || error_.empty();
}

}  // namespace wellenfloh
