#include "board/board_server.h"

#include "board/page_policy.h"

#include <httplib.h>
#include <sys/socket.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "board/board_limits.h"
#include "board/board_texts.h"
#include "board/run_name.h"
#include "machines/recording/recording_file.h"
#include "machines/recording/sha256.h"

namespace wellenfloh {
namespace {

using nlohmann::json;

// What every answer carries, as the README asks of hosts: cross-origin
// isolation and the page's content-security policy; and where the board's
// interface is, by which the page learns that a board serves it without
// asking a static host for an address it lacks (a browser logs that 404 as
// an error).
const httplib::Headers kHeaders = {
    {"Cross-Origin-Opener-Policy", "same-origin"},
    {"Cross-Origin-Embedder-Policy", "require-corp"},
    {"X-Content-Type-Options", "nosniff"},
    {"Content-Security-Policy", kPagePolicy},
    {"Wellenfloh-Board", "/api/"},
};

// The run's ends the board lists: games played to their end.
bool Finished(const std::string& ended) { return ended == "game_over" || ended == "both_levels"; }

std::string IsoTime(int64_t unixMs) {
  const std::time_t seconds = unixMs / 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

json JsonOf(const BoardRun& run) {
  const ProvenRun& proof = run.Proof;
  return {{"id", run.Id},
          {"name", run.Name},
          {"score", proof.Score},
          {"place", run.Place},
          {"lives", proof.Lives},
          {"level", proof.Level},
          {"dragon_beaten", proof.DragonBeaten},
          {"frames", proof.Frames},
          {"game_ms", proof.GameMs},
          {"ended", proof.Ended},
          {"checksum", proof.Checksum},
          {"uploaded", IsoTime(run.UploadedMs)}};
}

std::string TextOf(const json& body) {
  return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

void AnswerText(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content(std::move(body), "application/json");
}

// A page of the list as kept, sent from where it is kept: the library
// would copy a body set as text once more for every answer.
void AnswerKept(httplib::Response& res, ListPages::Answer answer) {
  res.status = 200;
  res.set_header("Cache-Control", "no-store");
  const size_t size = answer->size();
  res.set_content_provider(
      size, "application/json",
      [answer = std::move(answer)](size_t offset, size_t length, httplib::DataSink& sink) {
        return sink.write(answer->data() + offset, length);
      });
}

void Answer(httplib::Response& res, int status, const json& body) {
  AnswerText(res, status, TextOf(body));
}

// The client's language, which the answer then names.
Language LanguageFor(const httplib::Request& req, httplib::Response& res) {
  const Language language = LanguageOf(req.get_header_value("Accept-Language"));
  res.set_header("Content-Language", LanguageTag(language));
  res.set_header("Vary", "Accept-Language");
  return language;
}

void Refuse(const httplib::Request& req, httplib::Response& res, int status, BoardText text) {
  const Language language = LanguageFor(req, res);
  Answer(res, status, {{"error", CodeOf(text)}, {"message", TextOf(text, language)}});
}

// How an upload's body came, read within the size of the largest
// recording and the time a client may take to send it.
enum class BodyRead { Whole, TooLarge, TooSlow, Broken };

// The body into recording, or dropped as it comes for nullptr.
BodyRead ReadBody(const httplib::ContentReader& content, std::vector<uint8_t>* recording) {
  const auto giveUp = std::chrono::steady_clock::now() + kUploadTime;
  size_t size = 0;
  BodyRead how = BodyRead::Whole;
  const bool read = content([&](const char* data, size_t length) {
    size += length;
    if (size > kLargestRecording) how = BodyRead::TooLarge;
    if (std::chrono::steady_clock::now() > giveUp) how = BodyRead::TooSlow;
    if (how != BodyRead::Whole) return false;
    if (recording != nullptr) recording->insert(recording->end(), data, data + length);
    return true;
  });
  return how == BodyRead::Whole && !read ? BodyRead::Broken : how;
}

// A refused upload's body is read and dropped, so that the client, still
// sending, sees the answer instead of a reset connection, and the connection
// carries its next request (a browser sends its next upload on the
// connection of the one refused); one that did not come whole ends it.
void RefuseUpload(const httplib::Request& req, httplib::Response& res,
                  const httplib::ContentReader& content, int status, BoardText text) {
  if (ReadBody(content, nullptr) != BodyRead::Whole) res.set_header("Connection", "close");
  Refuse(req, res, status, text);
}

void RefuseTrouble(const httplib::Request& req, httplib::Response& res,
                   const StoreTrouble& trouble) {
  std::fprintf(stderr, "wellenfloh-board: %s\n", trouble.what());
  if (trouble.Trouble == StoreTrouble::Full) {
    Refuse(req, res, 507, BoardText::StoreFull);
  } else {
    Refuse(req, res, 503, BoardText::StoreUnavailable);
  }
}

// A whole number of the query from 0 to most, or fallback if it is not
// there; nothing if it is no such number.
std::optional<int64_t> QueryNumber(const httplib::Request& req, const char* key, int64_t fallback,
                                   int64_t most) {
  if (!req.has_param(key)) return fallback;
  const std::string text = req.get_param_value(key);
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos) {
    return std::nullopt;
  }
  const int64_t n = std::stoll(text);
  if (n > most) return std::nullopt;
  return n;
}

// The refusal a verification gives, or nothing if it proved a finished run.
std::optional<std::pair<int, BoardText>> RefusalOf(const Verification& v) {
  switch (v.What) {
    case Verification::NotARecording:
      return std::pair{422, BoardText::NotARecording};
    case Verification::TooLong:
    case Verification::TooCostly:
      return std::pair{422, BoardText::TooLong};
    case Verification::Unverified:
      std::fprintf(stderr, "wellenfloh-board: the sim could not prove an upload\n");
      return std::pair{503, BoardText::Unverified};
    case Verification::NoRoom:
      return std::pair{507, BoardText::StoreFull};
    case Verification::Proven:
      break;
  }
  const std::string ended = v.Proof.value("ended", "");
  if (ended == "departed") return std::pair{422, BoardText::Departed};
  if (ended == "cut_short") return std::pair{422, BoardText::CutShort};
  if (!Finished(ended)) return std::pair{422, BoardText::Unfinished};
  return std::nullopt;
}

// Who made a request, for the upload limits: its peer, or behind a reverse
// proxy on this machine the address that proxy added last to
// X-Forwarded-For (the client may have sent any it likes before it).
std::string ClientOf(const httplib::Request& req) {
  const bool local = req.remote_addr == "127.0.0.1" || req.remote_addr == "::1";
  const std::string forwarded = req.get_header_value("X-Forwarded-For");
  if (!local || forwarded.empty()) return req.remote_addr;
  std::string last = forwarded.substr(forwarded.rfind(',') + 1);
  last.erase(0, last.find_first_not_of(' '));
  return last;
}

// The run a replay proved, as wellenfloh-sim --verify tells it, uploaded now
// under name.
BoardRun RunOf(const json& proof, const std::string& name, const std::string& checksum) {
  BoardRun run;
  run.Name = name;
  run.Proof.Checksum = checksum;
  run.Proof.Score = proof.value("score", int16_t{0});
  run.Proof.Lives = proof.value("lives", int16_t{0});
  run.Proof.Level = proof.value("level", int16_t{0});
  run.Proof.DragonBeaten = proof.value("dragon_beaten", false);
  run.Proof.Frames = proof.value("frames", int64_t{0});
  run.Proof.GameMs = proof.value("game_ms", int64_t{0});
  run.Proof.Ended = proof.value("ended", "");
  run.UploadedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return run;
}

// One of the uploads taken at once, while it lives, if there was room for it.
// A refused upload is never counted, not even for a moment in which it could
// crowd out one that fits.
class UploadSlot {
 public:
  explicit UploadSlot(std::atomic<int>& uploading) : uploading_(uploading) {
    int taken = uploading_.load();
    while (taken < kUploadsAtOnce && !uploading_.compare_exchange_weak(taken, taken + 1)) {
    }
    taken_ = taken < kUploadsAtOnce;
  }
  ~UploadSlot() {
    if (taken_) --uploading_;
  }
  UploadSlot(const UploadSlot&) = delete;
  UploadSlot& operator=(const UploadSlot&) = delete;
  bool Taken() const { return taken_; }

 private:
  std::atomic<int>& uploading_;
  bool taken_;
};

std::string SecondsOf(std::chrono::seconds seconds) { return std::to_string(seconds.count()); }

// How long a page of the list is answered as it was.
constexpr auto kPageFresh = std::chrono::seconds(1);
// More pages than any client pages through are not kept.
constexpr size_t kPagesKept = 1000;

}  // namespace

ListPages::Answer ListPages::Find(const Page& page) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = pages_.find(page);
  if (it == pages_.end()) return nullptr;
  Kept& kept = it->second;
  if (std::chrono::steady_clock::now() - kept.At > kPageFresh && !kept.BeingRead) {
    kept.BeingRead = true;
    return nullptr;
  }
  return kept.Text;
}

void ListPages::Keep(const Page& page, Answer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pages_.size() >= kPagesKept) pages_.clear();
  pages_[page] = {std::chrono::steady_clock::now(), std::move(answer), false};
}

void ListPages::Forget() {
  std::lock_guard<std::mutex> lock(mutex_);
  pages_.clear();
}

BoardServer::BoardServer(RunStore& store, Verifier& verifier, const std::string& page)
    : store_(store),
      verifier_(verifier),
      limits_(kUploadBurst, kUploadEvery),
      http_(std::make_unique<httplib::Server>()) {
  // A thread for each connection the list may be read on at once: the
  // library serves a connection on one thread for as long as it is kept
  // alive, and a connection waiting for a thread waits for others to close.
  http_->new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  http_->set_keep_alive_max_count(kKeepAliveRequests);
  // An answer's header and body go out as written, not after the client's
  // delayed acknowledgement of the header (40 ms).
  http_->set_tcp_nodelay(true);
  http_->set_default_headers(kHeaders);
  http_->set_read_timeout(kSocketTimeout);
  http_->set_write_timeout(kSocketTimeout);
  http_->set_payload_max_length(kLargestRecording);
  http_->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  http_->set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
  if (!page.empty()) http_->set_mount_point("/", page);
  Routes();
}

BoardServer::~BoardServer() = default;

int BoardServer::Bind(const std::string& host, int port) {
  // The library's own options would let a second process bind the same
  // port and take part of its connections (SO_REUSEPORT): a board started
  // on a port in use must fail instead. The address may still be bound
  // again at once after a restart.
  http_->set_socket_options([this](int socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listening_ = socket;
  });
  const int bound =
      port == 0 ? http_->bind_to_any_port(host) : (http_->bind_to_port(host, port) ? port : -1);
  // The library listens with a backlog of 5: a burst of new connections
  // beyond it (200 clients coming at once) waits a second for each SYN to be
  // sent again. Listening again on the bound socket (the last one the
  // options were given) makes the queue longer.
  if (bound >= 0 && listening_ >= 0) ::listen(listening_, SOMAXCONN);
  return bound;
}

bool BoardServer::Serve() { return http_->listen_after_bind(); }

void BoardServer::Stop() { http_->stop(); }

void BoardServer::Routes() {
  http_->Post("/api/runs", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& content) {
    const std::optional<std::string> name = RunName(req.get_param_value("name"));
    if (!name) return RefuseUpload(req, res, content, 400, BoardText::BadName);
    if (!limits_.Take(ClientOf(req))) {
      res.set_header("Retry-After", SecondsOf(kUploadEvery));
      return RefuseUpload(req, res, content, 429, BoardText::TooManyUploads);
    }
    const UploadSlot slot(uploading_);
    if (!slot.Taken()) {
      res.set_header("Retry-After", SecondsOf(kBusyRetry));
      return RefuseUpload(req, res, content, 503, BoardText::Busy);
    }
    std::vector<uint8_t> recording;
    const BodyRead body = ReadBody(content, &recording);
    // What is left of a body not read whole is no next request.
    if (body != BodyRead::Whole) res.set_header("Connection", "close");
    // The library refuses a body it was told is larger by itself (413).
    if (body == BodyRead::TooLarge || res.status == 413) {
      return Refuse(req, res, 413, BoardText::TooLarge);
    }
    if (body != BodyRead::Whole) return Refuse(req, res, 408, BoardText::TooSlow);
    const std::string checksum = Sha256Hex(recording.data(), recording.size());
    try {
      if (const std::optional<BoardRun> known = store_.FindByChecksum(checksum)) {
        return Answer(res, 200, JsonOf(*known));
      }
      const Verification verification = verifier_.Verify(recording);
      if (const auto refusal = RefusalOf(verification)) {
        return Refuse(req, res, refusal->first, refusal->second);
      }
      bool created = false;
      const BoardRun run =
          store_.Add(RunOf(verification.Proof, *name, checksum), recording, created);
      pages_.Forget();
      Answer(res, created ? 201 : 200, JsonOf(run));
    } catch (const StoreTrouble& trouble) {
      RefuseTrouble(req, res, trouble);
    }
  });

  // What a page tells an uploader before sending: the rule names follow.
  http_->Get("/api/board", [](const httplib::Request& req, httplib::Response& res) {
    const Language language = LanguageFor(req, res);
    Answer(res, 200, {{"name_rule", TextOf(BoardText::BadName, language)}});
  });

  http_->Get("/api/runs", [this](const httplib::Request& req, httplib::Response& res) {
    const std::optional<int64_t> offset = QueryNumber(req, "offset", 0, INT64_MAX / 2);
    const std::optional<int64_t> limit = QueryNumber(req, "limit", kLongestPage, kLongestPage);
    if (!offset || !limit || *limit < 1) return Refuse(req, res, 400, BoardText::BadPage);
    const ListPages::Page page{*offset, *limit};
    if (ListPages::Answer kept = pages_.Find(page)) return AnswerKept(res, std::move(kept));
    try {
      json runs = json::array();
      for (const BoardRun& run : store_.Best(*offset, *limit)) runs.push_back(JsonOf(run));
      auto answer = std::make_shared<const std::string>(TextOf(json{{"runs", runs}}));
      pages_.Keep(page, answer);
      AnswerKept(res, std::move(answer));
    } catch (const StoreTrouble& trouble) {
      // The next request tries the store again.
      pages_.Forget();
      RefuseTrouble(req, res, trouble);
    }
  });

  http_->Get(R"(/api/runs/(\d{1,18}))",
             [this](const httplib::Request& req, httplib::Response& res) {
               try {
                 const std::optional<BoardRun> run = store_.FindById(std::stoll(req.matches[1]));
                 if (!run) return Refuse(req, res, 404, BoardText::NoSuchRun);
                 Answer(res, 200, JsonOf(*run));
               } catch (const StoreTrouble& trouble) {
                 RefuseTrouble(req, res, trouble);
               }
             });

  http_->Get(R"(/api/runs/(\d{1,18})\.wfr)",
             [this](const httplib::Request& req, httplib::Response& res) {
               try {
                 const int64_t id = std::stoll(req.matches[1]);
                 const std::optional<std::vector<uint8_t>> recording = store_.RecordingOf(id);
                 if (!recording) return Refuse(req, res, 404, BoardText::NoSuchRun);
                 res.set_header("Content-Disposition", "attachment; filename=\"wellenfloh-board-" +
                                                           std::to_string(id) + ".wfr\"");
                 res.set_header("Cache-Control", "public, max-age=31536000, immutable");
                 res.set_content(std::string(recording->begin(), recording->end()),
                                 "application/octet-stream");
               } catch (const StoreTrouble& trouble) {
                 RefuseTrouble(req, res, trouble);
               }
             });

  // What the HTTP library refuses by itself, said as the board says it:
  // any other address under /api/, a body larger than a recording, a
  // client too slow to send its request.
  http_->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.status == 413) return Refuse(req, res, 413, BoardText::TooLarge);
    if (res.status == 408) return Refuse(req, res, 408, BoardText::TooSlow);
    if (res.status == 404 && req.path.rfind("/api/", 0) == 0) {
      Refuse(req, res, 404, BoardText::NoSuchRun);
    }
  });
}

}  // namespace wellenfloh
