/*
 * Keeps runs and recordings in one SQL table and works out each run's place when it is read, so no
 * place is stored that an upload could make stale. Add inserts and then reads back through
 * FindByChecksum, which shares FindOne with FindById; FindOne has RunOf turn the row into a run
 * and PlaceOf count its place. Best reads a stretch of the list in order and numbers it instead of
 * counting. Both ways have to follow the same order, or a run would show different places.
 */
#include "board/run_store.h"

namespace wellenfloh {
namespace {

// The columns of a run, in the order RunOf reads them.
constexpr char kRunColumns[] =
    "id, checksum, name, score, lives, level, dragon_beaten, frames, game_ms, ended, "
    "uploaded_ms";
// Best first; the id breaks every tie, so that places are unique.
constexpr char kBestFirst[] = "score DESC, game_ms, id";

int16_t Int16Of(const std::string& text) { return static_cast<int16_t>(std::stoi(text)); }

// Reads by position, so a change to kRunColumns needs the same change here. Place is not a column:
// it stays 0 until the caller sets it.
BoardRun RunOf(const SqlRow& row) {
  BoardRun run;
  run.Id = std::stoll(row.at(0));
  run.Proof.Checksum = row.at(1);
  run.Name = row.at(2);
  run.Proof.Score = Int16Of(row.at(3));
  run.Proof.Lives = Int16Of(row.at(4));
  run.Proof.Level = Int16Of(row.at(5));
  run.Proof.DragonBeaten = std::stoll(row.at(6)) != 0;
  run.Proof.Frames = std::stoll(row.at(7));
  run.Proof.GameMs = std::stoll(row.at(8));
  run.Proof.Ended = row.at(9);
  run.UploadedMs = std::stoll(row.at(10));
  return run;
}

}  // namespace

RunStore::RunStore(SqlDatabase& db) : db_(db) {
  db_.Run(std::string("CREATE TABLE IF NOT EXISTS runs (id ") + db_.IdColumnType() +
              ", checksum TEXT NOT NULL UNIQUE, name TEXT NOT NULL, score BIGINT NOT NULL, "
              "lives BIGINT NOT NULL, level BIGINT NOT NULL, dragon_beaten BIGINT NOT NULL, "
              "frames BIGINT NOT NULL, game_ms BIGINT NOT NULL, ended TEXT NOT NULL, "
              "uploaded_ms BIGINT NOT NULL, recording " +
              db_.BytesColumnType() + " NOT NULL)",
          {});
  // Indexed in the very order Best sorts by, so that a page can be read without sorting the whole
  // table.
  db_.Run(std::string("CREATE INDEX IF NOT EXISTS runs_best ON runs (") + kBestFirst + ")", {});
}

BoardRun RunStore::Add(const BoardRun& run, const std::vector<uint8_t>& recording, bool& created) {
  int64_t changed = 0;
  db_.Run(
      "INSERT INTO runs (checksum, name, score, lives, level, dragon_beaten, frames, game_ms, "
      "ended, uploaded_ms, recording) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11) "
      "ON CONFLICT (checksum) DO NOTHING",
      {run.Proof.Checksum, run.Name, int64_t{run.Proof.Score}, int64_t{run.Proof.Lives},
       int64_t{run.Proof.Level}, int64_t{run.Proof.DragonBeaten}, run.Proof.Frames,
       run.Proof.GameMs, run.Proof.Ended, run.UploadedMs, recording},
      &changed);
  // A checksum already there makes the insert write no row, so changed is 0 and the read below
  // finds the earlier run.
  created = changed == 1;
  std::optional<BoardRun> stored = FindByChecksum(run.Proof.Checksum);
  if (!stored) throw StoreTrouble(StoreTrouble::Unavailable, "the run stored is not there");
  return *stored;
}

// where becomes part of the SQL text, so it has to be a fixed condition; the value looked for goes
// in as $1.
std::optional<BoardRun> RunStore::FindOne(const std::string& where, const SqlValue& key) {
  const std::vector<SqlRow> rows =
      db_.Run(std::string("SELECT ") + kRunColumns + " FROM runs WHERE " + where, {key});
  if (rows.empty()) return std::nullopt;
  BoardRun run = RunOf(rows[0]);
  // Counted by a second statement, so the place includes uploads stored since the row was read.
  run.Place = PlaceOf(run);
  return run;
}

std::optional<BoardRun> RunStore::FindById(int64_t id) { return FindOne("id = $1", id); }

std::optional<BoardRun> RunStore::FindByChecksum(const std::string& checksum) {
  return FindOne("checksum = $1", checksum);
}

// One more than the number of runs strictly better, by the order of kBestFirst. With one run of a
// higher score and one of equal score and time but a lower id, the place is 3.
int64_t RunStore::PlaceOf(const BoardRun& run) {
  const std::vector<SqlRow> rows = db_.Run(
      "SELECT count(*) + 1 FROM runs WHERE score > $1 OR (score = $1 AND (game_ms < $2 OR "
      "(game_ms = $2 AND id < $3)))",
      {int64_t{run.Proof.Score}, run.Proof.GameMs, run.Id});
  return std::stoll(rows.at(0).at(0));
}

std::vector<BoardRun> RunStore::Best(int64_t offset, int64_t limit) {
  const std::vector<SqlRow> rows =
      db_.Run(std::string("SELECT ") + kRunColumns + " FROM runs ORDER BY " + kBestFirst +
                  " LIMIT $1 OFFSET $2",
              {limit, offset});
  std::vector<BoardRun> runs;
  for (const SqlRow& row : rows) {
    runs.push_back(RunOf(row));
    // The size already includes this run: at offset 20 the first one gets place 21.
    runs.back().Place = offset + static_cast<int64_t>(runs.size());
  }
  return runs;
}

std::optional<std::vector<uint8_t>> RunStore::RecordingOf(int64_t id) {
  const std::vector<SqlRow> rows = db_.Run("SELECT recording FROM runs WHERE id = $1", {id});
  if (rows.empty()) return std::nullopt;
  // A blob column comes as a string of its raw bytes, so they are copied over one for one.
  return std::vector<uint8_t>(rows[0].at(0).begin(), rows[0].at(0).end());
}

}  // namespace wellenfloh
