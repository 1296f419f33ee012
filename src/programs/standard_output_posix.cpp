#include <signal.h>

#include "programs/standard_output.h"

namespace wellenfloh {

void SurviveBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

// A terminal, a pipe, a file or the desktop's journal: someone can read it.
std::optional<std::string> TakeUnseenErrors() { return std::nullopt; }

}  // namespace wellenfloh
