/*
 * Ignores SIGPIPE process-wide, so writing to a closed pipe returns an error.
 */
#include <signal.h>

#include "programs/standard_output.h"

namespace wellenfloh {

void SurviveBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace wellenfloh
