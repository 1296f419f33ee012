// wellenfloh-board as its users meet it: a process of its own on loopback,
// uploads of recordings the sim made (good, damaged, departing, cut short,
// huge, badly named, the same twice), the list they make, and what it keeps
// through a SIGKILL and a full disk.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "board/sql_database.h"
#include "machines/recording/recording_file.h"
#include "support/sim_recordings.h"
#include "support/test_machine.h"
#include "support/build_folders.h"

namespace wellenfloh {
namespace {

using nlohmann::json;
using test::Change;

// The board, started on its data folder on a free port of loopback.
class BoardProcess {
 public:
  explicit BoardProcess(const std::string& data, const std::vector<std::string>& more = {}) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      // The board ends with the tests, however they end.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::dup2(out[1], STDOUT_FILENO);
      const std::string program = std::string(test::kGameDir) + "/wellenfloh-board";
      std::vector<std::string> args = {program, "--listen", "127.0.0.1:0", "--data", data};
      args.insert(args.end(), more.begin(), more.end());
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // "wellenfloh-board: listening on http://127.0.0.1:PORT/"
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(out[0]);
    const size_t colon = line.rfind(':');
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~BoardProcess() { Kill(SIGTERM); }

  // Ends the board with signal, as its administrator or a crash would.
  void Kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t Pid() const { return pid_; }
  int Port() const { return port_; }
  httplib::Client Client() const { return httplib::Client("127.0.0.1", port_); }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Answer {
  int Status = -1;
  json Body;
  std::string Language;
};

Answer Upload(const BoardProcess& board, const std::vector<uint8_t>& recording,
              const std::string& name, const std::string& language = "de") {
  httplib::Client client = board.Client();
  const auto res =
      client.Post("/api/runs?name=" + httplib::detail::encode_query_param(name),
                  {{"Accept-Language", language}}, reinterpret_cast<const char*>(recording.data()),
                  recording.size(), "application/octet-stream");
  if (!res) return {};
  return {res->status, json::parse(res->body, nullptr, false),
          res->get_header_value("Content-Language")};
}

json Get(const BoardProcess& board, const std::string& path, int status = 200) {
  httplib::Client client = board.Client();
  const auto res = client.Get(path);
  if (!res) return "(no answer)";
  EXPECT_EQ(res->status, status) << path;
  return json::parse(res->body, nullptr, false);
}

// The recordings the tests upload, made once by the sim.
class BoardServer : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    recordings_ = new std::map<std::string, std::vector<uint8_t>>;
    test::TempDir dir;
    const std::pair<const char*, const char*> kGames[] = {
        {"game over", "1000:Enter"},
        {"both levels", "1000:Enter 20000:Esc"},
        {"Ende", "1000:Right 1200:Right 1400:Enter"},
        {"shots", "1000:Enter 9000:Space 9500:Space 10000:Up 10500:Up 11000:Space"},
    };
    for (const auto& [name, keys] : kGames) {
      const std::string path = (dir.Path() / "game.wfr").string();
      ASSERT_TRUE(test::RecordGame(keys, path));
      (*recordings_)[name] = test::ReadBytes(path);
    }
  }
  static void TearDownTestSuite() { delete recordings_; }

  static std::vector<uint8_t> Game(const std::string& name, Change change = Change::None) {
    return test::Changed(recordings_->at(name), change);
  }

  test::TempDir data_;
  static std::map<std::string, std::vector<uint8_t>>* recordings_;
};
std::map<std::string, std::vector<uint8_t>>* BoardServer::recordings_ = nullptr;

TEST_F(BoardServer, ListsWhatTheReplaysProvedAndRefusesTheRestInTheClientsLanguage) {
  BoardProcess board(data_.Path().string());
  struct Case {
    const char* What;
    std::vector<uint8_t> Recording;
    const char* Name;
    const char* Language;
    int Status;
    const char* Error;  // nullptr for a run
  };
  const Case kCases[] = {
      {"a game over", Game("game over"), "Flöh", "de", 201, nullptr},
      {"both levels", Game("both levels"), "<i>Floh</i>", "de", 201, nullptr},
      {"the same game again", Game("game over"), "Zweiter", "de", 200, nullptr},
      {"damaged", Game("shots", Change::ByteInTheMiddle), "x", "de", 422, "not_a_recording"},
      {"departing", Game("shots", Change::PageOfFrame200), "x", "en", 422, "departed"},
      {"cut short", Game("shots", Change::CutInHalf), "x", "de", 422, "cut_short"},
      {"no game", Game("Ende"), "x", "de", 422, "unfinished"},
      {"huge", std::vector<uint8_t>(kLargestRecording + 1, 'W'), "x", "en", 413, "too_large"},
      {"an empty name", Game("shots"), "", "en", 400, "bad_name"},
      {"a name with a space at its end", Game("shots"), "x ", "de", 400, "bad_name"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.What);
    const Answer answer = Upload(board, c.Recording, c.Name, c.Language);
    EXPECT_EQ(answer.Status, c.Status) << answer.Body;
    if (c.Error == nullptr) {
      EXPECT_GT(answer.Body.value("id", 0), 0) << answer.Body;
      continue;
    }
    EXPECT_EQ(answer.Body.value("error", ""), c.Error) << answer.Body;
    EXPECT_EQ(answer.Language, c.Language);
    EXPECT_FALSE(answer.Body.value("message", "").empty());
  }

  // Best first: the game over's 100 points before both levels' 0; the
  // first name stays, and markup is only text.
  const json runs = Get(board, "/api/runs")["runs"];
  ASSERT_EQ(runs.size(), 2u) << runs;
  EXPECT_EQ(runs[0]["name"], "Flöh");
  EXPECT_EQ(runs[0]["score"], 100);
  EXPECT_EQ(runs[0]["place"], 1);
  EXPECT_EQ(runs[0]["ended"], "game_over");
  EXPECT_EQ(runs[1]["name"], "<i>Floh</i>");
  EXPECT_EQ(runs[1]["place"], 2);
  EXPECT_EQ(runs[1]["ended"], "both_levels");
  EXPECT_EQ(Get(board, "/api/runs?offset=1&limit=1")["runs"], json::array({runs[1]}));
  EXPECT_EQ(Get(board, "/api/runs/" + std::to_string(runs[1]["id"].get<int>())), runs[1]);
  httplib::Client client = board.Client();
  const auto file = client.Get("/api/runs/" + std::to_string(runs[0]["id"].get<int>()) + ".wfr");
  ASSERT_TRUE(file);
  EXPECT_EQ(std::vector<uint8_t>(file->body.begin(), file->body.end()), Game("game over"));
  EXPECT_EQ(Get(board, "/api/runs/999", 404)["error"], "no_such_run");
  EXPECT_EQ(Get(board, "/api/runs?limit=101", 400)["error"], "bad_page");
  EXPECT_EQ(Get(board, "/api/runs?offset=-1", 400)["error"], "bad_page");
}

// A browser sends its next upload on the connection of the one refused,
// once it has the answer.
TEST_F(BoardServer, AnUploadRefusedLeavesItsConnectionToTheNext) {
  BoardProcess board(data_.Path().string());
  const std::vector<uint8_t> game = Game("game over");
  const auto upload = [&game](const char* name) {
    return std::string("POST /api/runs?name=") + name +
           " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/octet-stream\r\n"
           "Content-Length: " +
           std::to_string(game.size()) + "\r\n\r\n" + std::string(game.begin(), game.end());
  };
  const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(board.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const timeval second{1, 0};
  ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
  // What the board answers until an answer's JSON holds key, or a second
  // passes without a word.
  std::string answers;
  const auto readUntil = [&](const std::string& key) {
    char buffer[4096];
    for (ssize_t n; answers.find(key) == std::string::npos &&
                    (n = ::recv(connection, buffer, sizeof buffer, 0)) > 0;) {
      answers.append(buffer, static_cast<size_t>(n));
    }
  };
  for (const auto& [name, key] : {std::pair{"%20x", "\"bad_name\""}, std::pair{"x", "\"place\""}}) {
    const std::string request = upload(name);
    ASSERT_EQ(::send(connection, request.data(), request.size(), 0),
              static_cast<ssize_t>(request.size()));
    readUntil(key);
  }
  ::close(connection);
  const std::regex status("HTTP/1.1 (\\d+)");
  std::vector<std::string> statuses;
  for (auto it = std::sregex_iterator(answers.begin(), answers.end(), status);
       it != std::sregex_iterator(); ++it) {
    statuses.push_back((*it)[1]);
  }
  EXPECT_EQ(statuses, (std::vector<std::string>{"400", "201"})) << answers;
}

TEST_F(BoardServer, LosesNoAnsweredUploadToASigkill) {
  std::vector<int> answered;
  {
    BoardProcess board(data_.Path().string());
    for (const char* game : {"game over", "both levels", "shots"}) {
      const Answer answer = Upload(board, Game(game), game);
      ASSERT_EQ(answer.Status, 201) << answer.Body;
      answered.push_back(answer.Body["id"]);
    }
    board.Kill(SIGKILL);
  }
  BoardProcess again(data_.Path().string());
  for (int id : answered) EXPECT_EQ(Get(again, "/api/runs/" + std::to_string(id))["id"], id);
}

TEST_F(BoardServer, RefusesAnUploadOnAFullDiskAndStoresNothingOfIt) {
  BoardProcess board(data_.Path().string());
  ASSERT_EQ(Upload(board, Game("game over"), "a").Status, 201);
  // No file of the board may grow any more: the next write finds the disk
  // full.
  const auto wal = data_.Path() / "board.sqlite-wal";
  const rlimit full{std::filesystem::file_size(wal), RLIM_INFINITY};
  ASSERT_EQ(::prlimit(board.Pid(), RLIMIT_FSIZE, &full, nullptr), 0);
  const Answer refused = Upload(board, Game("both levels"), "b", "en");
  EXPECT_EQ(refused.Status, 507) << refused.Body;
  EXPECT_EQ(refused.Body.value("error", ""), "store_full");
  const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(::prlimit(board.Pid(), RLIMIT_FSIZE, &unlimited, nullptr), 0);
  EXPECT_EQ(Get(board, "/api/runs")["runs"].size(), 1u);
  EXPECT_EQ(Upload(board, Game("both levels"), "b").Status, 201);
  EXPECT_EQ(Get(board, "/api/runs")["runs"].size(), 2u);
}

TEST_F(BoardServer, TakesABurstOfUploadsFromAClientThenRefusesForAWhile) {
  BoardProcess board(data_.Path().string());
  const std::vector<uint8_t> damaged = Game("shots", Change::ByteInTheMiddle);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Upload(board, damaged, "x").Status, 422) << i;
  const Answer refused = Upload(board, Game("game over"), "x", "en");
  EXPECT_EQ(refused.Status, 429);
  EXPECT_EQ(refused.Body.value("error", ""), "too_many_uploads");
  // Behind a reverse proxy on this machine the client is the address the
  // proxy added last, whatever the client claimed before it.
  httplib::Client client = board.Client();
  const auto proxied = client.Post(
      "/api/runs?name=x", {{"X-Forwarded-For", "127.0.0.1, 192.0.2.7"}},
      reinterpret_cast<const char*>(damaged.data()), damaged.size(), "application/octet-stream");
  ASSERT_TRUE(proxied);
  EXPECT_EQ(proxied->status, 422);
}

// pg_virtualenv's server stopped and started again. pg_ctlcluster's own
// restart, on a busy machine, found the old server still there ("Cluster is
// already running"): the start waits up to a minute for the stop.
int RestartPostgres() {
  return std::system(
      "pg_ctlcluster \"$PGVERSION\" regress stop && for i in $(seq 600); do"
      " pg_ctlcluster \"$PGVERSION\" regress status >/dev/null 2>&1 || break; sleep 0.1; done &&"
      " pg_ctlcluster \"$PGVERSION\" regress start");
}

TEST_F(BoardServer, TwoBoardsOnOnePostgresSeeEachOthersUploadsAndOutliveItsRestart) {
  const char* url = std::getenv("WELLENFLOH_TEST_POSTGRES");
  if (url == nullptr) GTEST_SKIP() << "no PostgreSQL server named in WELLENFLOH_TEST_POSTGRES";
  OpenPostgres(url)->Run("DROP TABLE IF EXISTS runs", {});
  BoardProcess first(data_.Path().string(), {"--database", url});
  BoardProcess second(data_.Path().string(), {"--database", url});
  const Answer created = Upload(first, Game("game over"), "erster");
  ASSERT_EQ(created.Status, 201) << created.Body;
  EXPECT_EQ(Get(second, "/api/runs")["runs"][0]["id"], created.Body["id"]);
  const Answer again = Upload(second, Game("game over"), "zweiter");
  EXPECT_EQ(again.Status, 200);
  EXPECT_EQ(again.Body["name"], "erster");

  // pg_virtualenv's server, restarted under the boards' connections.
  ASSERT_EQ(RestartPostgres(), 0);
  const Answer after = Upload(second, Game("both levels"), "danach");
  EXPECT_EQ(after.Status, 201) << after.Body;
  EXPECT_EQ(Get(first, "/api/runs")["runs"].size(), 2u);
}

// A connection to board that begins an upload from client and sends no
// more than its first bytes, with the headers more; -1 if it cannot.
int BeginUpload(const BoardProcess& board, const std::string& client,
                const std::string& more = "") {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(board.Port()));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  const std::string request =
      "POST /api/runs?name=x HTTP/1.1\r\nHost: board\r\nAccept-Language: en\r\n"
      "X-Forwarded-For: " +
      client + "\r\n" + more + "Content-Length: 100000\r\n\r\nWFLOHREC";
  if (::write(socket, request.data(), request.size()) != static_cast<ssize_t>(request.size())) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// An upload begun on socket that the board has read the headers of and
// is handing to the board's code: it asked for them to be answered with
// 100 Continue. -1 if it cannot be.
int Begun(int socket) {
  const std::string kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
  std::string answer;
  pollfd wait{socket, POLLIN, 0};
  char c;
  while (answer.size() < kContinue.size() && ::poll(&wait, 1, 30000) == 1 &&
         ::read(socket, &c, 1) == 1) {
    answer += c;
  }
  if (answer == kContinue) return socket;
  ::close(socket);
  return -1;
}

// An upload of body from client, sent whole; its status, or -1 if no
// answer came.
int UploadFrom(const BoardProcess& board, const std::string& client, const std::string& body) {
  httplib::Client http = board.Client();
  // A sanitizer's sim on a loaded machine can take seconds to prove it none.
  http.set_read_timeout(std::chrono::seconds(60));
  http.set_write_timeout(std::chrono::seconds(60));
  const auto res = http.Post("/api/runs?name=x", {{"X-Forwarded-For", client}}, body,
                             "application/octet-stream");
  return res ? res->status : -1;
}

TEST_F(BoardServer, TakesNoMoreThan32UploadsAtOnce) {
  BoardProcess board(data_.Path().string());
  // A run the board has: uploaded again, it is answered (200) without a
  // replay whenever there is room for it.
  const std::vector<uint8_t> run = Game("game over");
  ASSERT_EQ(Upload(board, run, "x").Status, 201);
  const std::string known(run.begin(), run.end());
  std::vector<int> waiting;
  // Uploads begun, each known to be on its way to the board's count before
  // any probe is sent, so that no probe takes its room.
  const auto begin = [&board](int n) {
    return BeginUpload(board, "192.0.2." + std::to_string(n), "Expect: 100-continue\r\n");
  };
  for (int i = 0; i < 32; ++i) waiting.push_back(begin(i));
  for (int& socket : waiting) ASSERT_GE(socket = Begun(socket), 0);
  int probes = 0;
  const auto probe = [&](const std::string& body) {
    // Each begun upload sends a byte more first, so that none is given up
    // as too slow however long the board takes.
    for (int socket : waiting) EXPECT_EQ(::write(socket, "W", 1), 1);
    return UploadFrom(board, "198.51.100." + std::to_string(++probes), body);
  };
  // Probes until one is answered as wanted: a begun upload may still be on
  // its way from its 100 Continue to its room.
  const auto answeredBy = [&](int wanted) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = -1;
    while (status != wanted && std::chrono::steady_clock::now() < giveUp) status = probe(known);
    return status;
  };
  // Once the board has begun to take all 32, another client is refused,
  // and a large upload gets its refusal while it is still being sent;
  // with one of them gone there is room for one more, and no more than
  // one.
  EXPECT_EQ(answeredBy(503), 503);
  EXPECT_EQ(probe(std::string(4 * 1024 * 1024, 'W')), 503);
  ::close(waiting.back());
  waiting.pop_back();
  EXPECT_EQ(answeredBy(200), 200);
  waiting.push_back(Begun(begin(32)));
  ASSERT_GE(waiting.back(), 0);
  EXPECT_EQ(answeredBy(503), 503);
  // The refused ones take their room with them.
  for (int socket : waiting) ::close(socket);
  waiting.clear();
  EXPECT_EQ(answeredBy(200), 200);
}

TEST_F(BoardServer, RefusesToShareItsPortWithAnotherBoard) {
  BoardProcess first(data_.Path().string());
  ASSERT_GT(first.Port(), 0);
  test::TempDir other;
  BoardProcess second(other.Path().string(),
                      {"--listen", "127.0.0.1:" + std::to_string(first.Port())});
  EXPECT_EQ(second.Port(), 0) << "the second board listens on the first one's port";
}

TEST_F(BoardServer, AnswersAClientThatStopsSendingAsTooSlow) {
  BoardProcess board(data_.Path().string());
  // A body announced and begun, and then nothing for longer than a client
  // may pause.
  const int socket = BeginUpload(board, "192.0.2.1");
  ASSERT_GE(socket, 0);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::read(socket, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  ::close(socket);
  EXPECT_EQ(answer.rfind("HTTP/1.1 408", 0), 0u) << answer;
  EXPECT_NE(answer.find("too_slow"), std::string::npos) << answer;
}

// The content-security policy the README gives hosts.
std::string ReadmePolicy() {
  std::ifstream readme(test::kReadme);
  std::stringstream text;
  text << readme.rdbuf();
  std::smatch found;
  const std::string all = text.str();
  std::regex_search(all, found, std::regex("Content-Security-Policy: ([^\n`]+)"));
  return found[1].str();
}

TEST_F(BoardServer, ServesThePageWithTheHostsHeaders) {
  const std::string kReadmePolicy = ReadmePolicy();
  ASSERT_FALSE(kReadmePolicy.empty());
  std::filesystem::create_directory("page");
  std::FILE* index = std::fopen("page/index.html", "w");
  std::fputs("<!doctype html><title>WELLENFLOH</title>", index);
  std::fclose(index);
  BoardProcess board((data_.Path()).string(), {"--page", (data_.Path() / "page").string()});
  httplib::Client client = board.Client();
  for (const char* path : {"/", "/api/runs"}) {
    const auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << path;
    EXPECT_EQ(res->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << path;
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), kReadmePolicy) << path;
    EXPECT_EQ(res->get_header_value("Wellenfloh-Board"), "/api/") << path;
  }
  EXPECT_EQ(client.Get("/")->body, "<!doctype html><title>WELLENFLOH</title>");
  EXPECT_EQ(client.Get("/api/runs")->get_header_value("Cache-Control"), "no-store");
}

TEST_F(BoardServer, TellsThePageItsNameRuleInTheClientsLanguage) {
  BoardProcess board(data_.Path().string());
  httplib::Client client = board.Client();
  for (const auto& [language, rule] :
       {std::pair{"de", "Der Name hat 1 bis 16 Zeichen"},
        std::pair{"en-GB,de;q=0.5", "A name has 1 to 16 characters"}}) {
    const auto res = client.Get("/api/board", {{"Accept-Language", language}});
    ASSERT_TRUE(res) << language;
    EXPECT_EQ(res->status, 200) << language;
    const json answer = json::parse(res->body, nullptr, false);
    EXPECT_EQ(answer.value("name_rule", "").rfind(rule, 0), 0u) << res->body;
    EXPECT_EQ(res->get_header_value("Vary"), "Accept-Language");
  }
}

}  // namespace
}  // namespace wellenfloh
