#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace wellenfloh {

// A value handed to a statement, for its $1, $2, ... in order.
using SqlValue = std::variant<int64_t, std::string, std::vector<uint8_t>>;
// A row of a result: each column as text, a blob as its bytes.
using SqlRow = std::vector<std::string>;

// Why a statement could not be run: the disk is full (nothing of the
// statement was stored), or the database cannot be reached or refused it.
struct StoreTrouble : std::runtime_error {
  enum Kind { Full, Unavailable };
  StoreTrouble(Kind kind, const std::string& what) : std::runtime_error(what), Trouble(kind) {}
  Kind Trouble;
};

// The one seam between the board and its database: a statement in, its rows
// out. Each statement is a transaction of its own, so a run is stored whole
// or not at all. Safe to call from several threads.
class SqlDatabase {
 public:
  virtual ~SqlDatabase() = default;
  // Runs sql with params; the rows it gives, and in changed (if given) the
  // rows it wrote. Throws StoreTrouble.
  virtual std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params,
                                  int64_t* changed = nullptr) = 0;
  // The words of the schema that differ between databases.
  virtual const char* IdColumnType() const = 0;
  virtual const char* BytesColumnType() const = 0;
};

// The embedded database in the file at path, created if need be: written
// ahead, each answered statement on the disk before the answer.
std::unique_ptr<SqlDatabase> OpenSqlite(const std::string& path);
// The PostgreSQL server at url (postgresql://...); a lost connection is
// made again for the next statement.
std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url);

}  // namespace wellenfloh
