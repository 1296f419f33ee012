#pragma once

#include <optional>
#include <string>

namespace wellenfloh {

// The programs' standard output may be a pipe that nobody reads, or is
// closed: a write there fails instead of killing the program (POSIX
// systems' SIGPIPE).
void SurviveBrokenPipes();

// Whether all that was written to standard output reached it.
bool StandardOutputWritten();

// What the program wrote on stderr where nobody could see it (a Windows
// program started from Explorer or the Start menu, with no console), for a
// message box; nothing where stderr reaches a console, a file or a pipe.
// Whatever stderr is given after it reaches nobody.
std::optional<std::string> TakeUnseenErrors();

// The exit code of --version, --help or a sim run whose standard output
// could not be written.
inline constexpr int kOutputLostExitCode = 74;

}  // namespace wellenfloh
