#include "machines/desktop/quiet_stderr.h"

namespace wellenfloh {

// Windows' display and sound drivers of the libraries print nothing on
// stderr: there is nothing to keep off it.
QuietStderr::QuietStderr() = default;
QuietStderr::~QuietStderr() = default;

}  // namespace wellenfloh
