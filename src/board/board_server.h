#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <optional>

#include "board/run_store.h"
#include "board/upload_limits.h"
#include "board/verifier.h"

namespace httplib {
class Server;
}

namespace wellenfloh {

// The board over HTTP: its interface under /api/, and the built page from
// page (if not empty) at every other address, so that the page and the
// board share one origin.
//
//   POST /api/runs?name=NAME      the recording as the body: 201 and the new
//                                 run, 200 and the run there if it was
//                                 uploaded before, 4xx or 5xx and why
//   GET  /api/runs?offset=N&limit=M   {"runs": [...]}, best first
//   GET  /api/runs/ID             the run
//   GET  /api/runs/ID.wfr         its recording
// The pages of the list as answered last: a page is read far more often than
// runs are uploaded. A page is answered again from the store after an upload
// to this board, and after a second in any case (for the uploads to other
// boards on the same database); while one request reads it again, the
// others are answered as before.
class ListPages {
 public:
  using Page = std::pair<int64_t, int64_t>;  // offset, limit
  using Answer = std::shared_ptr<const std::string>;
  // The answer for page, shared with every request that sends it; nothing
  // if the caller is to read it from the store and Keep it.
  Answer Find(const Page& page);
  void Keep(const Page& page, Answer answer);
  // After an upload: every page may have changed.
  void Forget();

 private:
  struct Kept {
    std::chrono::steady_clock::time_point At;
    Answer Text;
    bool BeingRead = false;
  };
  std::map<Page, Kept> pages_;
  std::mutex mutex_;
};

class BoardServer {
 public:
  BoardServer(RunStore& store, Verifier& verifier, const std::string& page);
  ~BoardServer();

  // Binds to host and port (0 for any free one); the port, or -1.
  int Bind(const std::string& host, int port);
  // Serves until Stop; false if it could not.
  bool Serve();
  void Stop();

 private:
  void Routes();

  RunStore& store_;
  Verifier& verifier_;
  UploadLimits limits_;
  std::atomic<int> uploading_{0};
  ListPages pages_;
  std::unique_ptr<httplib::Server> http_;
  // The socket the library bound last.
  int listening_ = -1;
};

}  // namespace wellenfloh
