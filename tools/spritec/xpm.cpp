/*
 * Reads XPM text in two steps. ParseXpm brings both dialects to one list of strings (values line,
 * colour lines, pixel rows), so that everything after the split is shared, and builds a palette
 * with an index for each pixel. ToIndexedPicture then maps the palette to EGA indices and sends
 * the pixels through that map. Colours must match exactly: nothing is rounded to a nearest EGA
 * colour, and a mismatch ends in a SpriteError.
 */
#include "xpm.h"

#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>

#include "pc/colors.h"

namespace wellenfloh::spritec {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast matters: std::tolower is undefined for negative values, which a plain char above 127
  // can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::vector<std::string> SplitWords(std::string_view s) {
  std::vector<std::string> words;
  std::istringstream in{std::string(s)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The string literals of an XPM3 file, in order, with comments skipped.
std::vector<std::string> Xpm3Strings(std::string_view text) {
  std::vector<std::string> strings;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) throw SpriteError("unterminated comment");
      i = end + 2;
    } else if (text.compare(i, 2, "//") == 0) {
      const size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text[i] == '"') {
      std::string s;
      ++i;
      while (true) {
        if (i >= text.size() || text[i] == '\n') throw SpriteError("unterminated string");
        const char c = text[i++];
        if (c == '"') break;
        if (c == '\\') {
          if (i >= text.size()) throw SpriteError("unterminated string");
          const char e = text[i++];
          // An escaped quote or backslash becomes the bare character, so it counts as one pixel
          // character when ParseXpm measures keys and rows.
          s.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
        } else {
          s.push_back(c);
        }
      }
      strings.push_back(std::move(s));
    } else {
      ++i;
    }
  }
  return strings;
}

// The lines of an XPM2 file after its "! XPM2" line, carriage returns and
// blank lines dropped. Pixel rows keep their spaces: a space may be a pixel.
std::vector<std::string> Xpm2Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t i = text.find("! XPM2");
  // ParseXpm has already found the marker at the start of the text, so the search above succeeds.
  // A text that ends on the marker line gives an empty list.
  i = text.find('\n', i);
  i = i == std::string_view::npos ? text.size() : i + 1;
  while (i < text.size()) {
    size_t end = text.find('\n', i);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(i, end - i);
    i = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // Once the values line is stored, a leading '!' is kept, because it may be a pixel character.
    if (lines.empty() && line.front() == '!') continue;  // comments before the values line
    lines.emplace_back(line);
  }
  return lines;
}

int ParseCount(const std::string& word, const char* what) {
  int value = 0;
  const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be a number of at least 1: "16x", "0" and a value too large for int are
  // all refused.
  if (ec != std::errc() || ptr != word.data() + word.size() || value < 1) {
    throw SpriteError(std::string("bad ") + what + " \"" + word + "\" in the values line");
  }
  return value;
}

bool IsVisualKey(const std::string& w) {
  return w == "c" || w == "m" || w == "g" || w == "g4" || w == "s";
}

// The colour of one colour line (after its pixel key), preferring the colour
// visual "c" and falling back to grey and mono.
std::string ColourOfLine(std::string_view rest, const std::string& key) {
  const std::vector<std::string> words = SplitWords(rest);
  std::map<std::string, std::string> byVisual;
  size_t i = 0;
  while (i < words.size()) {
    if (!IsVisualKey(words[i])) {
      throw SpriteError("colour line for pixel \"" + key + "\": unexpected \"" + words[i] + "\"");
    }
    const std::string visual = words[i++];
    std::string value;
    // A colour name may have several words, so all words up to the next visual key belong to it:
    // "c light blue m white" gives "light blue" for c and "white" for m.
    while (i < words.size() && !IsVisualKey(words[i])) {
      if (!value.empty()) value += ' ';
      value += words[i++];
    }
    if (value.empty())
      throw SpriteError("colour line for pixel \"" + key + "\": no colour after \"" + visual +
                        "\"");
    // emplace keeps the first value if a visual is given twice.
    byVisual.emplace(visual, value);
  }
  // "s" is accepted as a key but is not in this list, so a line with nothing but an "s" entry is
  // refused below.
  for (const char* visual : {"c", "g", "g4", "m"}) {
    if (auto it = byVisual.find(visual); it != byVisual.end()) return it->second;
  }
  throw SpriteError("colour line for pixel \"" + key + "\" gives no colour");
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

int EgaIndexOfColour(std::string_view colour) {
  colour = Trim(colour);
  const std::string name = Lower(colour);
  if (name == "black") return 0;
  if (name == "white") return 15;
  // The shortest form is '#' with one digit per channel, four characters in all.
  if (colour.size() < 4 || colour.front() != '#') return -1;
  const std::string_view hex = colour.substr(1);
  if (hex.size() % 3 != 0 || hex.size() > 12) return -1;
  const size_t digits = hex.size() / 3;
  const uint64_t full = (uint64_t{1} << (4 * digits)) - 1;  // 0xF, 0xFF, 0xFFF, 0xFFFF
  uint32_t rgb = 0;
  // Each channel is scaled to 8 bits. With three digits, 0x555 gives 1365 * 255 / 4095 = 85, which
  // is 0x55; 0x556 leaves a remainder of 255 and is refused. A single digit always divides evenly,
  // as 255 / 15 = 17.
  for (size_t channel = 0; channel < 3; ++channel) {
    uint64_t value = 0;
    for (size_t d = 0; d < digits; ++d) {
      const int h = HexDigit(hex[channel * digits + d]);
      if (h < 0) return -1;
      value = value * 16 + static_cast<uint64_t>(h);
    }
    // Only values that are exactly an 8-bit level scaled to this many digits.
    if ((value * 255) % full != 0) return -1;
    rgb = rgb << 8 | static_cast<uint32_t>(value * 255 / full);
  }
  for (size_t i = 0; i < kEgaPalette.size(); ++i) {
    const Rgb& c = kEgaPalette[i];
    if ((uint32_t{c.R} << 16 | uint32_t{c.G} << 8 | c.B) == rgb) return static_cast<int>(i);
  }
  return -1;
}

XpmPicture ParseXpm(std::string_view text) {
  // White space may come before the XPM2 marker, but the marker must lie within the first 64
  // characters. Any other text is read as XPM3.
  const std::string_view start = Trim(text.substr(0, 64));
  const bool xpm2 = start.rfind("! XPM2", 0) == 0;
  const std::vector<std::string> strings = xpm2 ? Xpm2Lines(text) : Xpm3Strings(text);
  if (strings.empty()) throw SpriteError("not an XPM picture (no values line found)");

  const std::vector<std::string> values = SplitWords(strings[0]);
  if (values.size() < 4)
    throw SpriteError("values line \"" + strings[0] +
                      "\" needs width, height, colours and characters per pixel");
  XpmPicture xpm;
  xpm.Width = ParseCount(values[0], "width");
  xpm.Height = ParseCount(values[1], "height");
  const int colours = ParseCount(values[2], "colour count");
  const int cpp = ParseCount(values[3], "characters per pixel");
  if (cpp > 8) throw SpriteError("more than 8 characters per pixel");
  // Words between the fourth and a closing XPMEXT are not looked at.
  const bool extensions = values.size() > 4 && values.back() == "XPMEXT";

  // One values line, the colour lines and the rows: "16 8 2 1" needs 1 + 2 + 8 = 11 strings.
  // Checking this first keeps the indexing into strings below in range.
  const size_t needed = 1 + static_cast<size_t>(colours) + static_cast<size_t>(xpm.Height);
  if (strings.size() < needed) {
    throw SpriteError("picture ends early: " + std::to_string(colours) + " colour lines and " +
                      std::to_string(xpm.Height) + " rows announced, " +
                      std::to_string(strings.size() - 1) + " lines found");
  }
  // Surplus strings pass only if the values line announced extensions and the first surplus string
  // starts with XPMEXT; they are then ignored.
  if (strings.size() > needed && !(extensions && strings[needed].rfind("XPMEXT", 0) == 0)) {
    throw SpriteError("more lines than the " + std::to_string(xpm.Height) + " rows announced");
  }

  std::map<std::string, uint16_t> indexOfKey;
  for (int i = 0; i < colours; ++i) {
    const std::string& line = strings[1 + static_cast<size_t>(i)];
    if (line.size() < static_cast<size_t>(cpp))
      throw SpriteError("colour line \"" + line + "\" is too short");
    XpmPicture::Entry entry;
    // The key is cut off by length, not split at white space, because a space can be a pixel
    // character.
    entry.Key = line.substr(0, static_cast<size_t>(cpp));
    entry.Colour = ColourOfLine(std::string_view(line).substr(static_cast<size_t>(cpp)), entry.Key);
    // The palette size before the push_back below is the index this entry will get, so the two
    // steps must stay in this order.
    if (!indexOfKey.emplace(entry.Key, static_cast<uint16_t>(xpm.Palette.size())).second) {
      throw SpriteError("pixel \"" + entry.Key + "\" is given two colours");
    }
    xpm.Palette.push_back(std::move(entry));
  }

  const size_t rowChars = static_cast<size_t>(xpm.Width) * static_cast<size_t>(cpp);
  xpm.Pixels.reserve(static_cast<size_t>(xpm.Width) * static_cast<size_t>(xpm.Height));
  for (int y = 0; y < xpm.Height; ++y) {
    std::string_view row = strings[1 + static_cast<size_t>(colours) + static_cast<size_t>(y)];
    // White space after the last pixel is dropped in XPM2 only. The cut is made at rowChars, so
    // spaces that are pixels survive, and a row that is too short still fails the check below.
    if (xpm2 && row.size() > rowChars && Trim(row.substr(rowChars)).empty())
      row = row.substr(0, rowChars);
    if (row.size() != rowChars) {
      throw SpriteError("row " + std::to_string(y) + " has " + std::to_string(row.size()) +
                        " characters, " + std::to_string(rowChars) + " expected");
    }
    for (int x = 0; x < xpm.Width; ++x) {
      const std::string key(
          row.substr(static_cast<size_t>(x) * static_cast<size_t>(cpp), static_cast<size_t>(cpp)));
      const auto it = indexOfKey.find(key);
      // An unknown key is refused here, so each index stored in Pixels has a palette entry behind
      // it.
      if (it == indexOfKey.end()) {
        throw SpriteError("row " + std::to_string(y) + ", column " + std::to_string(x) +
                          ": pixel \"" + key + "\" has no colour line");
      }
      xpm.Pixels.push_back(it->second);
    }
  }
  return xpm;
}

IndexedPicture ToIndexedPicture(const XpmPicture& xpm) {
  // Runs parallel to the palette, one EGA index per entry in the same order. Entries that no pixel
  // uses are checked as well, and two entries may share an EGA index.
  std::vector<uint8_t> egaOfEntry;
  for (const XpmPicture::Entry& entry : xpm.Palette) {
    if (Lower(Trim(entry.Colour)) == "none") {
      throw SpriteError("pixel \"" + entry.Key +
                        "\" is transparent (None); sprites have no transparency, "
                        "paint the water #5555FF instead");
    }
    const int ega = EgaIndexOfColour(entry.Colour);
    if (ega < 0) {
      throw SpriteError("colour " + entry.Colour + " of pixel \"" + entry.Key +
                        "\" is not exactly one of the 16 EGA colours");
    }
    egaOfEntry.push_back(static_cast<uint8_t>(ega));
  }
  IndexedPicture picture;
  picture.Width = xpm.Width;
  picture.Height = xpm.Height;
  picture.Pixels.reserve(xpm.Pixels.size());
  // No range check is made here: each pixel must be a valid index into the palette, as ParseXpm
  // delivers it.
  for (const uint16_t p : xpm.Pixels) picture.Pixels.push_back(egaOfEntry[p]);
  return picture;
}

IndexedPicture ReadXpmPicture(std::string_view text) { return ToIndexedPicture(ParseXpm(text)); }

}  // namespace wellenfloh::spritec
