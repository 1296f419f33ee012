/*
 * Keeps a short ranked list of runs in one folder. The list stores only dates and checksums, so
 * Load replays each recording to regain its score and game time, then sorts what was proved. Keep
 * starts from a fresh Load, finds the new run's place with the same ordering, and writes the
 * recording, the list and the removals in that order. A line that Load skipped is therefore
 * missing from the next list Keep writes.
 */
#include "programs/best_runs.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <sstream>
#include <utility>

#include "machines/desktop/recording_disk.h"
#include "machines/desktop/safe_file.h"
#include "machines/desktop/user_dirs.h"
#include "machines/shared/stderr_line.h"

namespace wellenfloh {

namespace {

// The list's lines: "DATE CHECKSUM", nothing else. The numbers come from
// the replays, so that the list cannot claim a score.
constexpr char kListName[] = "best-runs.txt";
// Ten lines of a ten-digit date, a space, 64 hex digits and a line end take 760 bytes, far below
// this limit.
constexpr size_t kLongestList = 64 * 1024;

bool WriteList(const std::string& path, const std::vector<BestRun>& runs, std::string& error) {
  return WriteFileSafely(
      path, Existing::Replace,
      [&runs](std::FILE* file) {
        for (const BestRun& run : runs) {
          if (std::fprintf(file, "%" PRId64 " %s\n", run.Date, run.Proof.Checksum.c_str()) < 0) {
            return false;
          }
        }
        return true;
      },
      error);
}

}  // namespace

// Both the sort in Load and the search in Keep use this order, so it must stay a strict one: two
// runs equal in all three values rank before neither. With 500 points each, 90000 ms comes before
// 95000 ms.
bool RanksBefore(const BestRun& a, const BestRun& b) {
  if (a.Proof.Score != b.Proof.Score) return a.Proof.Score > b.Proof.Score;
  if (a.Proof.GameMs != b.Proof.GameMs) return a.Proof.GameMs < b.Proof.GameMs;
  return a.Date < b.Date;
}

BestRuns::BestRuns(std::string folder, const char* program)
    : folder_(std::move(folder)), program_(program) {}

std::string BestRuns::ListPath() const { return folder_ + "/" + kListName; }

std::string BestRuns::RecordingPath(const std::string& checksum) const {
  return folder_ + "/" + checksum + ".wfr";
}

std::vector<BestRun> BestRuns::Load() const {
  std::vector<BestRun> runs;
  std::vector<uint8_t> list;
  int failure = 0;
  // A list that cannot be read counts as an empty one, without a message; before the first run is
  // kept there is none.
  if (ReadWholeFile(ListPath(), kLongestList, list, failure) != ReadTrouble::None) return runs;
  std::istringstream lines(std::string(list.begin(), list.end()));
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    const auto skip = [&](const std::string& why) {
      SayOnStderr(program_, "best run " + std::to_string(number) + " skipped: " + why);
    };
    std::istringstream fields(line);
    BestRun run;
    std::string checksum, rest;
    // A third field makes the line damaged too. The checksum becomes part of a file name, so
    // nothing but 64 lowercase hex digits is let through: no slash or dot can lead out of the
    // folder.
    if (!(fields >> run.Date >> checksum) || (fields >> rest) || checksum.size() != 64 ||
        checksum.find_first_not_of("0123456789abcdef") != std::string::npos) {
      skip("the line is damaged");
      continue;
    }
    Recording recording;
    std::vector<uint8_t> file;
    std::string error;
    if (!ReadRecording(RecordingPath(checksum), recording, error, &file)) {
      skip(error);
      continue;
    }
    std::optional<ProvenRun> proof = ProveRecording(file, program_, error);
    if (!proof) {
      skip(error);
    } else if (proof->Checksum != checksum) {
      skip("its recording is not the one kept");
    } else {
      run.Proof = std::move(*proof);
      runs.push_back(std::move(run));
    }
  }
  std::stable_sort(runs.begin(), runs.end(), RanksBefore);
  if (runs.size() > kKept) runs.resize(kKept);
  return runs;
}

std::optional<size_t> BestRuns::Keep(const BestRun& run, const std::vector<uint8_t>& file,
                                     std::vector<BestRun>& runs, std::string& error) const {
  runs = Load();
  // The same recording twice is one run.
  for (const BestRun& kept : runs) {
    if (kept.Proof.Checksum == run.Proof.Checksum) return std::nullopt;
  }
  // The search finds the first kept run that ranks after the new one, so a tie goes behind the
  // runs already there. If ten are kept and none ranks after it, index is 10 and nothing is
  // written.
  const auto place = std::upper_bound(runs.begin(), runs.end(), run, RanksBefore);
  const size_t index = static_cast<size_t>(place - runs.begin());
  if (index >= kKept) return std::nullopt;
  // Inserting invalidates place, which is why index was taken before.
  runs.insert(place, run);
  std::vector<BestRun> dropped;
  if (runs.size() > kKept) {
    dropped.assign(runs.begin() + kKept, runs.end());
    runs.resize(kKept);
  }
  // The recording before the list that names it.
  if (!MakeFolders(folder_, error)) return std::nullopt;
  const bool recordingWritten = WriteFileSafely(
      RecordingPath(run.Proof.Checksum), Existing::Replace,
      [&file](std::FILE* out) {
        return std::fwrite(file.data(), 1, file.size(), out) == file.size();
      },
      error);
  if (!recordingWritten || !WriteList(ListPath(), runs, error)) return std::nullopt;
  // Removed last: until the new list is in place, the old one still names these recordings.
  for (const BestRun& gone : dropped) std::remove(RecordingPath(gone.Proof.Checksum).c_str());
  return index;
}

std::string BestRunsFolder() {
  const std::string data = DataHome();
  return data.empty() ? "" : data + "/wellenfloh";
}

std::string BestRunLine(size_t place, const BestRun& run) {
  const std::time_t date = static_cast<std::time_t>(run.Date);
  char when[32] = "";
  if (const std::tm* local = std::localtime(&date)) {
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", local);
  }
  // Part seconds are cut off: 125999 ms gives 125 s, shown as 2:05.
  const int64_t seconds = run.Proof.GameMs / 1000;
  char line[128];
  std::snprintf(line, sizeof line, "%2zu. %6d  %s  %" PRId64 ":%02d", place,
                static_cast<int>(run.Proof.Score), when, seconds / 60,
                static_cast<int>(seconds % 60));
  return line;
}

}  // namespace wellenfloh
