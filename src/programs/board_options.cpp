/*
 * Turns the command line into BoardOptions through one table. Each row joins an option's help text
 * to the function that checks its value and stores it. Parsing, the help text and the program's
 * documentation all read that table, so a new row reaches all three.
 */
#include "programs/board_options.h"

#include <charconv>

#include "programs/standard_output.h"

namespace wellenfloh {
namespace {

// ADDRESS:PORT, the address in brackets if it is one of IPv6; port 0 for any
// free one.
bool TakeListen(BoardOptions& options, const std::string& value, std::string&) {
  // The last colon is the one before the port, as an IPv6 address has colons of its own:
  // "[::1]:8080" splits into "[::1]" and "8080". A missing colon, an empty address and an empty
  // port are refused.
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) return false;
  std::string host = value.substr(0, colon);
  if (host.front() == '[') {
    // Fewer than three characters means brackets with nothing between them.
    if (host.back() != ']' || host.size() < 3) return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    // Without brackets, "::1:8080" would not show where the address ends.
    return false;
  }
  int port = 0;
  const char* end = value.data() + value.size();
  const auto [ptr, ec] = std::from_chars(value.data() + colon + 1, end, port);
  // The number must reach the end of the value, so "80x" is refused. A minus sign parses, hence
  // the check below 0. The options are set only after this, so a refused value leaves them as they
  // were.
  if (ec != std::errc() || ptr != end || port < 0 || port > 65535) return false;
  options.Host = host;
  options.Port = port;
  return true;
}

// One function for every plain text field, chosen by the member pointer. The value is stored first
// and then tested, so an empty one is refused but has already replaced the field.
template <std::string BoardOptions::*Field>
bool TakeText(BoardOptions& options, const std::string& value, std::string&) {
  return !(options.*Field = value).empty();
}

bool TakeDatabase(BoardOptions& options, const std::string& value, std::string& error) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  if (value.rfind("postgresql://", 0) != 0 && value.rfind("postgres://", 0) != 0) {
    error = "--database needs a postgresql:// address, not \"" + value + "\"";
    return false;
  }
  options.Database = value;
  return true;
}

using BoardOption = Option<BoardOptions>;

// The two flags take no value; their functions return the true they assign, so they cannot be
// refused.
const BoardOption kOptions[] = {
    {{"--listen", "ADDRESS:PORT",
      "where to take connections (default 127.0.0.1:8080); [ADDRESS] for IPv6, port 0 for any "
      "free one. The board says where it listens on stdout"},
     "ADDRESS:PORT",
     TakeListen},
    {{"--data", "DIR",
      "the board's folder (default the current one): its SQLite database, board.sqlite, unless "
      "--database names another, and the uploads while they are verified"},
     "a folder",
     TakeText<&BoardOptions::Data>},
    {{"--database", "URL",
      "keep the runs in the PostgreSQL database at URL (postgresql://...) instead, which several "
      "boards may share"},
     "a postgresql:// address",
     TakeDatabase},
    {{"--page", "DIR", "serve the built page in DIR (make web's build/web) at every other address"},
     "a folder",
     TakeText<&BoardOptions::Page>},
    {{"--version", nullptr, "print the version, and nothing else"},
     nullptr,
     [](BoardOptions& o, const std::string&, std::string&) { return o.Version = true; }},
    {{"--help", nullptr, "print the options and the exit codes"},
     nullptr,
     [](BoardOptions& o, const std::string&, std::string&) { return o.Help = true; }},
};

}  // namespace

// BoardHelp prints these exit codes, so a change to what the program returns belongs here too.
ProgramDoc BoardDoc() {
  return {"wellenfloh-board",
          DocsOf(kOptions),
          {{0, "stopped by SIGTERM or SIGINT, after the answers under way"},
           {1,
            "the address cannot be listened on, the database cannot be opened, or --page names no "
            "page"},
           {2, "a malformed option"},
           {kOutputLostExitCode,
            "the standard output could not be written (a pipe nobody reads, a full disk): "
            "--version or --help"}}};
}

std::string BoardHelp() {
  return "wellenfloh-board: the shared board of proven best runs. Every upload is\n"
         "replayed by wellenfloh-sim --verify before it is listed.\n\n" +
         FormatOptionList(DocsOf(kOptions)) + "\nExit codes:\n\n" +
         FormatExitCodes(BoardDoc().ExitCodes);
}

bool ParseBoardOptions(const std::vector<std::string>& args, BoardOptions& options,
                       std::string& error) {
  return TakeOptions(kOptions, args, options, error);
}

}  // namespace wellenfloh
