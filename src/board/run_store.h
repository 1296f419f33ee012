#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/sql_database.h"
#include "machines/recording/proven_run.h"

namespace wellenfloh {

// One run on the board: what its replay proved, the name it was uploaded
// under, and its place among all runs (best first: higher score, then
// shorter game time, then earlier upload).
struct BoardRun {
  int64_t Id = 0;
  std::string Name;
  ProvenRun Proof;
  int64_t UploadedMs = 0;  // since the Unix epoch
  int64_t Place = 0;
};

// The board's runs and their recordings, in one table of either database.
// Throws StoreTrouble when the database does.
class RunStore {
 public:
  // Creates the table if the database has none.
  explicit RunStore(SqlDatabase& db);

  // Stores run with its recording, unless a run of the same checksum is
  // there already; the run as stored (the earlier one, with its name, if
  // so), with created saying which.
  BoardRun Add(const BoardRun& run, const std::vector<uint8_t>& recording, bool& created);
  std::optional<BoardRun> FindById(int64_t id);
  std::optional<BoardRun> FindByChecksum(const std::string& checksum);
  // limit runs from place offset + 1 on.
  std::vector<BoardRun> Best(int64_t offset, int64_t limit);
  std::optional<std::vector<uint8_t>> RecordingOf(int64_t id);

 private:
  std::optional<BoardRun> FindOne(const std::string& where, const SqlValue& key);
  int64_t PlaceOf(const BoardRun& run);

  SqlDatabase& db_;
};

}  // namespace wellenfloh
