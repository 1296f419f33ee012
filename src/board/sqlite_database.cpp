/*
 * Runs the board's statements on an embedded SQLite file through one connection shared by all
 * callers. Run takes the mutex, prepares the statement, has Bind fill in the values, steps through
 * the rows with RowOf and finalizes; nothing prepared outlives the call. Check turns SQLite's
 * result codes into StoreTrouble.
 */
#include <sqlite3.h>

#include <mutex>

#include "board/sql_database.h"

namespace wellenfloh {
namespace {

class SqliteDatabase : public SqlDatabase {
 public:
  explicit SqliteDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // A failed open usually still leaves a handle, which holds the message and has to be closed;
      // the text is copied first because closing frees it.
      const std::string why = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      throw StoreTrouble(StoreTrouble::Unavailable, "cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
    // Written ahead and synced at every commit: an answered upload survives
    // the board's SIGKILL and a power cut alike.
    Run("PRAGMA journal_mode=WAL", {}, nullptr);
    Run("PRAGMA synchronous=FULL", {}, nullptr);
  }
  ~SqliteDatabase() override { sqlite3_close(db_); }

  std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params,
                          int64_t* changed) override {
    // Held to the end, so that the error message and the count of changes read below belong to
    // this statement and not to another thread's.
    std::lock_guard<std::mutex> lock(mutex_);
    sqlite3_stmt* statement = nullptr;
    Check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr));
    std::vector<SqlRow> rows;
    try {
      Bind(statement, params);
      int step;
      while ((step = sqlite3_step(statement)) == SQLITE_ROW) rows.push_back(RowOf(statement));
      if (step != SQLITE_DONE) Check(step);
    } catch (...) {
      // A statement left open would keep its locks and stop sqlite3_close from closing the
      // connection.
      sqlite3_finalize(statement);
      throw;
    }
    sqlite3_finalize(statement);
    if (changed != nullptr) *changed = sqlite3_changes(db_);
    return rows;
  }

  const char* IdColumnType() const override { return "INTEGER PRIMARY KEY AUTOINCREMENT"; }
  const char* BytesColumnType() const override { return "BLOB"; }

 private:
  void Check(int code) const {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
    // The low byte is the primary code: SQLITE_IOERR_WRITE, 778, gives 10, SQLITE_IOERR. Input and
    // output errors are reported as Full, like a full disk.
    const int primary = code & 0xFF;
    throw StoreTrouble(primary == SQLITE_FULL || primary == SQLITE_IOERR
                           ? StoreTrouble::Full
                           : StoreTrouble::Unavailable,
                       sqlite3_errmsg(db_));
  }

  void Bind(sqlite3_stmt* statement, const std::vector<SqlValue>& params) const {
    for (size_t i = 0; i < params.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      // SQLite takes $1 as a name and numbers parameters by first appearance, so the index is
      // looked up: in "b = $2 AND a = $1", $2 has index 1. A name used twice shares one index.
      const int at = sqlite3_bind_parameter_index(statement, name.c_str());
      if (at == 0) continue;
      if (const auto* n = std::get_if<int64_t>(&params[i])) {
        Check(sqlite3_bind_int64(statement, at, *n));
      } else if (const auto* text = std::get_if<std::string>(&params[i])) {
        Check(sqlite3_bind_text(statement, at, text->data(), static_cast<int>(text->size()),
                                SQLITE_TRANSIENT));
      } else {
        const auto& bytes = std::get<std::vector<uint8_t>>(params[i]);
        Check(sqlite3_bind_blob(statement, at, bytes.data(), static_cast<int>(bytes.size()),
                                SQLITE_TRANSIENT));
      }
    }
  }

  static SqlRow RowOf(sqlite3_stmt* statement) {
    SqlRow row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      // Asked for as a blob, a number comes as its decimal text, which is what RunOf parses. The
      // pointer is null for NULL and for an empty blob; both become an empty string.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
      // The length is given explicitly, so zero bytes within a recording do not cut it short.
      row.emplace_back(bytes != nullptr ? bytes : "",
                       static_cast<size_t>(sqlite3_column_bytes(statement, c)));
    }
    return row;
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path) {
  return std::make_unique<SqliteDatabase>(path);
}

}  // namespace wellenfloh
