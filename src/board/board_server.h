#pragma once

#include <memory>
#include <string>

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
  std::unique_ptr<httplib::Server> http_;
};

}  // namespace wellenfloh
