/*
 * Flushes stdout, then checks its sticky error flag for earlier failed writes.
 */
#include "programs/standard_output.h"

#include <cstdio>

namespace wellenfloh {

bool StandardOutputWritten() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }

}  // namespace wellenfloh
