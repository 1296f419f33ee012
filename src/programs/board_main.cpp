// wellenfloh-board: the shared board of proven best runs, over HTTP. It
// proves every upload with the wellenfloh-sim beside it.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "board/board_server.h"
#include "board/run_store.h"
#include "board/sql_database.h"
#include "board/verifier.h"
#include "programs/board_options.h"
#include "programs/recorded_runs.h"
#include "programs/standard_output.h"

using namespace wellenfloh;

namespace {

constexpr char kProgram[] = "wellenfloh-board";

// The sim installed or built beside this program.
std::string SimBeside() {
  std::error_code failed;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return (self.parent_path() / "wellenfloh-sim").string();
}

std::unique_ptr<SqlDatabase> OpenDatabase(const BoardOptions& options) {
  if (!options.Database.empty()) return OpenPostgres(options.Database);
  return OpenSqlite((std::filesystem::path(options.Data) / "board.sqlite").string());
}

// Stops server on SIGTERM or SIGINT: the signals are taken by a thread of
// their own, so that nothing else is interrupted by them.
std::thread StopOnSignals(BoardServer& server) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return std::thread([signals, &server] {
    int signal = 0;
    sigwait(&signals, &signal);
    server.Stop();
  });
}

}  // namespace

int main(int argc, char** argv) {
  SurviveBrokenPipes();
  // A file that would grow past its limit fails to be written, as on a full
  // disk, instead of ending the board.
  ::signal(SIGXFSZ, SIG_IGN);
  BoardOptions options;
  std::string error;
  if (!ParseBoardOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
    return 2;
  }
  if (options.Help) {
    std::fputs(BoardHelp().c_str(), stdout);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }
  if (options.Version) {
    std::printf("%s %s\n", kProgram, kGameVersion);
    return StandardOutputWritten() ? 0 : kOutputLostExitCode;
  }
  if (!options.Page.empty() &&
      !std::filesystem::is_regular_file(std::filesystem::path(options.Page) / "index.html")) {
    std::fprintf(stderr, "%s: no page in %s (make web builds one in build/web)\n", kProgram,
                 options.Page.c_str());
    return 1;
  }
  try {
    const std::unique_ptr<SqlDatabase> db = OpenDatabase(options);
    RunStore store(*db);
    Verifier verifier(SimBeside(), options.Data, std::thread::hardware_concurrency());
    BoardServer server(store, verifier, options.Page);
    const int port = server.Bind(options.Host, options.Port);
    if (port < 0) {
      std::fprintf(stderr, "%s: cannot listen on %s:%d\n", kProgram, options.Host.c_str(),
                   options.Port);
      return 1;
    }
    std::thread stopper = StopOnSignals(server);
    const bool ipv6 = options.Host.find(':') != std::string::npos;
    std::printf("%s: listening on http://%s%s%s:%d/\n", kProgram, ipv6 ? "[" : "",
                options.Host.c_str(), ipv6 ? "]" : "", port);
    std::fflush(stdout);
    const bool served = server.Serve();
    stopper.join();
    return served ? 0 : 1;
  } catch (const StoreTrouble& trouble) {
    std::fprintf(stderr, "%s: %s\n", kProgram, trouble.what());
    return 1;
  }
}
