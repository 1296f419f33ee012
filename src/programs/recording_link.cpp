/*
 * Packs a recording into the fragment of a web address: compressed as raw DEFLATE, then written in
 * the URL-safe Base64 alphabet without padding. The length is checked last, on the finished link,
 * since it depends on how well the recording compresses.
 */
#include "programs/recording_link.h"

#include <zlib.h>

#include <algorithm>

namespace wellenfloh {
namespace {

// Raw DEFLATE at zlib's best: the page's own links may come out a little
// longer, and decode to the same bytes.
bool Deflated(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) {
  z_stream stream{};
  // Negative window bits ask zlib for raw DEFLATE, with no header or trailer around it; a decoder
  // must expect the same.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  // With room for the worst case, a single deflate call with Z_FINISH can finish the stream, so no
  // output loop is needed.
  out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

std::string Base64Url(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // The length without padding, rounded up: 1 byte gives 2 digits, 2 give 3 and 3 give 4.
  out.reserve((bytes.size() * 4 + 2) / 3);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = uint32_t{bytes[i]} << 16;
    if (n > 1) group |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) group |= bytes[i + 2];
    // n bytes need n + 1 digits, taken from the top of the 24-bit group. A lone 0xFF makes the
    // group 0xFF0000, whose first two digits are 63 and 48: "_w".
    for (size_t digit = 0; digit <= n; ++digit) out += kDigits[(group >> (18 - 6 * digit)) & 63];
  }
  return out;
}

}  // namespace

bool MakeRecordingLink(const std::string& base, const std::vector<uint8_t>& recording,
                       std::string& link, std::string& error) {
  std::vector<uint8_t> deflated;
  if (!Deflated(recording, deflated)) {
    error = "the recording cannot be compressed";
    return false;
  }
  // Without a '#', find returns npos and substr keeps the whole base.
  link = base.substr(0, base.find('#')) + kLinkFragment + Base64Url(deflated);
  if (link.size() > kLongestLink) {
    error = "a link to this game would be " + std::to_string(link.size()) +
            " characters long, longer than the " + std::to_string(kLongestLink) +
            " a link may be: share the file instead";
    return false;
  }
  return true;
}

}  // namespace wellenfloh
