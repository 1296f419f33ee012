/*
 * Builds the Content-Security-Policy text for a page by searching its HTML for inline script and
 * hashing each piece found. PagePolicy goes over the page twice, for script elements and then for
 * event handlers, and HashSource turns each captured text into a source expression. The result
 * depends on page alone, so a changed page needs its policy built again.
 */
#include "board/page_policy.h"

#include <regex>

#include "machines/recording/sha256.h"

namespace wellenfloh {
namespace {

// The CSP source for script text: 'sha256-' and the digest in base64.
std::string HashSource(const std::string& script) {
  static constexpr char kBase64[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string hex = Sha256Hex(script.data(), script.size());
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    for (size_t k = 0; k < 4; ++k) {
      // The 32 bytes of a SHA-256 make ten full groups and one of two bytes: there i is 30, so k
      // up to 2 gives a character and k = 3 the one '='.
      text += i + k <= bytes.size() ? kBase64[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
  }
  return "'sha256-" + text + "'";
}

}  // namespace

std::string PagePolicy(const std::string& page) {
  std::string hashes;
  // Inline script elements (no src), and event handlers in double quotes.
  static const std::regex kScript(R"(<script>([\s\S]*?)</script>)");
  static const std::regex kHandler(R"re(\son[a-z]+="([^"]*)")re");
  bool handlers = false;
  for (std::sregex_iterator it(page.begin(), page.end(), kScript), end; it != end; ++it) {
    hashes += " " + HashSource((*it)[1].str());
  }
  for (std::sregex_iterator it(page.begin(), page.end(), kHandler), end; it != end; ++it) {
    hashes += " " + HashSource((*it)[1].str());
    // Browsers match hashes against event handlers only under 'unsafe-hashes', so it is added just
    // for a page that has some.
    handlers = true;
  }
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" +
         std::string(handlers ? " 'unsafe-hashes'" : "") + hashes +
         "; style-src 'self'; img-src 'self' data: blob:; object-src 'none'; base-uri 'none'; "
         "frame-ancestors 'none'";
}

}  // namespace wellenfloh
