#pragma once

#include <cstddef>

namespace wellenfloh {

// A recording carried in an address of the page: the page at base, with the
// recording in the fragment, "#replay=" and the file compressed as raw
// DEFLATE (what the browsers' CompressionStream("deflate-raw") writes and
// reads) in base64url without padding. The fragment never reaches a web
// server, so any copy of the page plays it.
inline constexpr char kLinkFragment[] = "#replay=";

// The longest address a link may be: browsers take far longer ones, but
// chat programs, mail and link shorteners cut or refuse addresses past a few
// tens of KB. A game takes about 5 KB of address a minute of play, so this
// holds a game of about 6 minutes (both levels played through take about 4).
inline constexpr size_t kLongestLink = 32 * 1024;

}  // namespace wellenfloh
