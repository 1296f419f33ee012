/*
 * Writes the game's state as one JSON line per paced frame. RunTraced opens the trace, registers
 * it as observer, runs the program and closes it; meanwhile FrameEnded formats the global
 * GameState and flushes the line. After a failed write the file is closed and later frames are
 * ignored, while the run continues and Close reports the loss.
 */
#include "programs/frame_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/boss_shots.h"
#include "core/game_state.h"
#include "machines/desktop/safe_file.h"
#include "machines/shared/stderr_line.h"
#include "pc/backend.h"
#include "pc/machine.h"
#include "startup/startup.h"

namespace wellenfloh {
namespace {

// Text beyond 95 characters is cut off, so a long line has to be built from several calls.
void Append(std::string& out, const char* format, auto... values) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, format, values...);
  out += buffer;
}

std::string KindText(uint8_t kind) {
  if (kind >= 0x20 && kind < 0x7F && kind != '"' && kind != '\\') return std::string(1, kind);
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", kind);
  return escaped;
}

}  // namespace

std::string FrameTraceLine(int64_t micros, const char* loop, int16_t frame,
                           const BossShotTable* bossShots) {
  const GameStateRecord& g = GameState;
  std::string line;
  // Milliseconds with three decimals, made from integers; the padding keeps 1005 microseconds as
  // 1.005.
  Append(line, "{\"t\":%lld.%03lld,\"loop\":\"%s\",\"frame\":%d",
         static_cast<long long>(micros / 1000), static_cast<long long>(micros % 1000), loop, frame);
  Append(line, ",\"part\":%d,\"score\":%d,\"lives\":%d,\"speed\":%d,\"ammo\":%d,\"key\":%d", g.Part,
         g.Score, g.Lives, g.Speed, g.Ammo, g.LastKey);
  Append(line, ",\"player\":[%d,%d],\"objects\":[", g.PlayerX, g.PlayerY);
  // Entries count from 1, and the second bound stops the loop at the table's limit whatever the
  // count says.
  for (int16_t n = 1; n <= g.ObjectCount && n <= kMaxObjects; ++n) {
    const WorldObject& o = g.Objects[n];
    line += n > 1 ? "," : "";
    line += "[\"" + KindText(o.Kind) + "\"";
    Append(line, ",%d,%d]", o.X, o.Y);
  }
  line += "],\"shots\":[";
  for (int16_t n = 1; n <= g.ShotCount && n <= kMaxShots; ++n) {
    Append(line, "%s[%d,%d]", n > 1 ? "," : "", g.Shots[n].X, g.Shots[n].Y);
  }
  Append(line, "],\"boss\":[%d,%d,%d],\"bossShots\":[", g.BossX, g.BossY, g.BossHits);
  // Without a table the array stays empty, so every line has the same keys.
  if (bossShots != nullptr) {
    for (int16_t n = 1; n <= bossShots->BossShotCount && n <= kMaxBossShots; ++n) {
      const BossShot& s = bossShots->BossShots[n];
      Append(line, "%s[%d,%d,%d]", n > 1 ? "," : "", s.X, s.Y, s.DY);
    }
  }
  line += "]}";
  return line;
}

bool FrameTrace::Open(const std::string& path, const char* program) {
  path_ = path;
  program_ = program;
  out_ = OpenOutputFile(path);
  if (out_ == nullptr) {
    SayOnStderr(program, "cannot write " + path + " (" + OutputTroubleWords(errno) + ")");
  }
  return out_ != nullptr;
}

FrameTrace::~FrameTrace() { Close(); }

bool FrameTrace::Close() {
  if (out_ != nullptr && std::fclose(out_) != 0) {
    // Cleared before Fail, which would otherwise close the file a second time.
    out_ = nullptr;
    Fail();
  }
  out_ = nullptr;
  return !lost_;
}

void FrameTrace::Fail() {
  // The message comes before fclose, which may change errno.
  SayOnStderr(program_,
              "cannot write " + path_ + " (" + std::strerror(errno) + "); the trace ends here");
  if (out_ != nullptr) std::fclose(out_);
  out_ = nullptr;
  lost_ = true;
}

void FrameTrace::FrameEnded(const char* loop, int16_t frame) {
  if (out_ == nullptr) return;
  // Flushed with every frame, so that a watcher can follow a real game live.
  const std::string line = FrameTraceLine(clock_.NowMicros(), loop, frame, bossShots_) + '\n';
  if (std::fputs(line.c_str(), out_) < 0 || std::fflush(out_) != 0) Fail();
}

std::optional<int> RunTraced(Machine& machine, Backend& clock, const std::string& tracePath,
                             const char* program, bool* traceLost) {
  if (tracePath.empty()) return RunProgram(machine);
  FrameTrace trace(clock);
  if (!trace.Open(tracePath, program)) return std::nullopt;
  ObserverScope observing(trace);
  const int code = RunProgram(machine);
  // Closed here because the destructor could not report a loss. The flag is only ever set, so the
  // caller must clear it beforehand.
  if (!trace.Close() && traceLost != nullptr) *traceLost = true;
  return code;
}

ProgramRun Traced(const RunWatch& watch) {
  // The watch is copied, but its clock, program name and flag are still the caller's and must
  // outlive the returned function.
  return [watch](Machine& machine) {
    return RunTraced(machine, watch.Clock, watch.TracePath, watch.Program, watch.TraceLost);
  };
}

}  // namespace wellenfloh
