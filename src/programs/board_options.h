#pragma once

#include <string>
#include <vector>

#include "programs/option_table.h"

namespace wellenfloh {

// The command line of wellenfloh-board, the server of the shared board.
struct BoardOptions {
  std::string Host = "127.0.0.1";
  int Port = 8080;
  std::string Data = ".";
  std::string Database;
  std::string Page;
  bool Help = false;
  bool Version = false;
};

// Parses argv; on a malformed argument returns false with a message in error.
bool ParseBoardOptions(const std::vector<std::string>& args, BoardOptions& options,
                       std::string& error);

// What --help prints.
std::string BoardHelp();

}  // namespace wellenfloh
