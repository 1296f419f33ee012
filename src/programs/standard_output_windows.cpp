#include "programs/standard_output.h"

namespace wellenfloh {

// Windows sends no signal for a pipe that nobody reads: the write fails,
// and that is all.
void SurviveBrokenPipes() {}

}  // namespace wellenfloh
