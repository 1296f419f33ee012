#pragma once

#include <string>

namespace wellenfloh {

// The content-security policy the board serves the page under: the page's
// own files only, WebAssembly, and of inline script exactly what the page's
// index.html (given as page) holds, by the SHA-256 of each inline script and
// event handler, so that nothing else inline can run.
std::string PagePolicy(const std::string& page);

}  // namespace wellenfloh
