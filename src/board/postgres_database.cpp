#include <pqxx/pqxx>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "board/sql_database.h"

namespace wellenfloh {
namespace {

// The type PostgreSQL names bytea by.
constexpr pqxx::oid kByteaType = 17;
// How long a statement waits for a server that went away to be back (a
// restart), trying again every so often.
constexpr auto kReconnectFor = std::chrono::seconds(15);
constexpr auto kReconnectEvery = std::chrono::milliseconds(250);

std::string HexOf(const std::vector<uint8_t>& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text = "\\x";
  text.reserve(2 + bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 0xF];
  }
  return text;
}

std::string TextOf(const SqlValue& value) {
  if (const auto* n = std::get_if<int64_t>(&value)) return std::to_string(*n);
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return HexOf(std::get<std::vector<uint8_t>>(value));
}

class PostgresDatabase : public SqlDatabase {
 public:
  explicit PostgresDatabase(const std::string& url) : url_(url) { Connect(); }

  std::vector<SqlRow> Run(const std::string& sql, const std::vector<SqlValue>& params,
                          int64_t* changed) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto giveUp = std::chrono::steady_clock::now() + kReconnectFor;
    for (;;) {
      try {
        if (!connection_) Connect();
        return RunOnce(sql, params, changed);
      } catch (const pqxx::broken_connection& e) {
        // The statement either committed or did not; every statement of the
        // board may run again (an upload then finds its run there).
        Reconnect(giveUp, e.what());
      } catch (const pqxx::sql_error& e) {
        const std::string state = e.sqlstate();
        // Classes 08 and 57: the connection went, the server is shutting
        // down or starting; 53: insufficient resources (53100 a full disk).
        if (state.rfind("08", 0) == 0 || state.rfind("57", 0) == 0) {
          Reconnect(giveUp, e.what());
          continue;
        }
        const bool full = state.rfind("53", 0) == 0;
        throw StoreTrouble(full ? StoreTrouble::Full : StoreTrouble::Unavailable, e.what());
      }
    }
  }

  const char* IdColumnType() const override { return "BIGSERIAL PRIMARY KEY"; }
  const char* BytesColumnType() const override { return "BYTEA"; }

 private:
  void Connect() { connection_.emplace(url_); }

  // Waits for the server to be back, or gives up with trouble.
  void Reconnect(std::chrono::steady_clock::time_point giveUp, const char* trouble) {
    connection_.reset();
    if (std::chrono::steady_clock::now() > giveUp) {
      throw StoreTrouble(StoreTrouble::Unavailable, trouble);
    }
    std::this_thread::sleep_for(kReconnectEvery);
  }

  std::vector<SqlRow> RunOnce(const std::string& sql, const std::vector<SqlValue>& params,
                              int64_t* changed) {
    std::vector<std::string> texts;
    for (const SqlValue& p : params) texts.push_back(TextOf(p));
    pqxx::work work(*connection_);
    const pqxx::result result = work.exec_params(sql, pqxx::prepare::make_dynamic_params(texts));
    work.commit();
    std::vector<SqlRow> rows;
    for (const auto& r : result) {
      SqlRow row;
      for (const auto& field : r) {
        row.push_back(field.type() == kByteaType ? pqxx::binarystring(field).str()
                                                 : std::string(field.c_str(), field.size()));
      }
      rows.push_back(std::move(row));
    }
    if (changed != nullptr) *changed = static_cast<int64_t>(result.affected_rows());
    return rows;
  }

  std::string url_;
  std::optional<pqxx::connection> connection_;
  std::mutex mutex_;
};

}  // namespace

std::unique_ptr<SqlDatabase> OpenPostgres(const std::string& url) {
  try {
    return std::make_unique<PostgresDatabase>(url);
  } catch (const pqxx::failure& e) {
    throw StoreTrouble(StoreTrouble::Unavailable, e.what());
  }
}

}  // namespace wellenfloh
