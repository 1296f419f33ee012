#include "programs/standard_output.h"

#include <signal.h>

#include <cstdio>

namespace wellenfloh {

void SurviveBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

bool StandardOutputWritten() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace wellenfloh
