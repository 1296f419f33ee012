#pragma once

namespace wellenfloh {

// The programs' standard output may be a pipe that nobody reads, or is
// closed: a write there fails instead of killing the program (POSIX
// systems' SIGPIPE).
void SurviveBrokenPipes();

// Whether all that was written to standard output reached it.
bool StandardOutputWritten();

// The exit code of --version, --help or a sim run whose standard output
// could not be written.
inline constexpr int kOutputLostExitCode = 74;

}  // namespace wellenfloh
