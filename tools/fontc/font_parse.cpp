#include "font_parse.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace wellenfloh::fontc {

ParseError::ParseError(int line, const std::string& message)
    : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}

namespace {

std::string hexCode(std::size_t code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02zX", code);
  return buf;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isPixelRow(std::string_view line) {
  if (line.size() != kGlyphColumns) return false;
  for (char c : line) {
    if (c != '#' && c != '.') return false;
  }
  return true;
}

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Tolerate files that went through a DOS editor.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

struct Header {
  std::size_t code;
  std::string name;
};

std::optional<Header> parseHeader(std::string_view line, int lineNo) {
  if (line.substr(0, 2) != "0x") return std::nullopt;
  if (line.size() < 4 || hexDigit(line[2]) < 0 || hexDigit(line[3]) < 0) {
    throw ParseError(lineNo, "glyph header needs two upper-case hex digits after 0x, got \"" +
                                 std::string(line) + "\"");
  }
  Header h{static_cast<std::size_t>(hexDigit(line[2]) * 16 + hexDigit(line[3])), {}};
  if (line.size() == 4) return h;
  if (line[4] != ' ') {
    throw ParseError(lineNo,
                     "glyph header must be 0xNN, optionally followed by a space and a "
                     "name, got \"" +
                         std::string(line) + "\"");
  }
  std::string_view name = line.substr(5);
  if (name.empty() || name.front() == ' ' || name.back() == ' ') {
    throw ParseError(lineNo, "glyph name is empty or has stray spaces");
  }
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
      throw ParseError(lineNo, "glyph name may only use printable ASCII");
    }
  }
  h.name = name;
  return h;
}

}  // namespace

Font parseFont(std::string_view text) {
  Font font;
  std::array<int, kGlyphCount> definedAt{};
  const std::vector<std::string_view> lines = splitLines(text);

  std::size_t i = 0;
  while (i < lines.size()) {
    const int lineNo = static_cast<int>(i) + 1;
    const std::string_view line = lines[i];
    ++i;
    if (line.empty()) continue;
    if (line.front() == '#') {
      // A bitmap row here means the glyph above has too many rows;
      // reading it as a comment would hide the mistake.
      if (isPixelRow(line)) {
        throw ParseError(lineNo, "pixel row outside a glyph (glyph above has more than 8 rows?)");
      }
      continue;
    }
    const std::optional<Header> header = parseHeader(line, lineNo);
    if (!header) {
      if (isPixelRow(line)) {
        throw ParseError(lineNo, "pixel row outside a glyph (glyph above has more than 8 rows?)");
      }
      throw ParseError(lineNo, "expected a glyph header 0xNN, a comment or a blank line, got \"" +
                                   std::string(line) + "\"");
    }
    const std::size_t code = header->code;
    if (font.defined[code]) {
      throw ParseError(lineNo, "glyph " + hexCode(code) + " already defined at line " +
                                   std::to_string(definedAt[code]));
    }
    for (std::size_t row = 0; row < kGlyphRows; ++row, ++i) {
      const int rowLineNo = static_cast<int>(i) + 1;
      if (i >= lines.size()) {
        throw ParseError(rowLineNo, "file ends inside glyph " + hexCode(code) + ", which has " +
                                        std::to_string(row) + " of 8 rows");
      }
      const std::string_view bits = lines[i];
      if (bits.empty() || parseHeader(bits, rowLineNo)) {
        throw ParseError(rowLineNo, "glyph " + hexCode(code) + " has only " + std::to_string(row) +
                                        " of 8 rows");
      }
      if (bits.size() != kGlyphColumns) {
        throw ParseError(rowLineNo, "row of glyph " + hexCode(code) + " has " +
                                        std::to_string(bits.size()) + " pixels, expected 8");
      }
      unsigned char byte = 0;
      for (std::size_t col = 0; col < kGlyphColumns; ++col) {
        const char c = bits[col];
        if (c != '#' && c != '.') {
          throw ParseError(rowLineNo, "row of glyph " + hexCode(code) + ": column " +
                                          std::to_string(col + 1) + " is '" + std::string(1, c) +
                                          "', expected '#' or '.'");
        }
        if (c == '#') byte = static_cast<unsigned char>(byte | (0x80u >> col));
      }
      font.rows[code][row] = byte;
    }
    font.defined[code] = true;
    font.names[code] = header->name;
    definedAt[code] = lineNo;
  }
  return font;
}

std::string emitCpp(const Font& font, std::string_view sourceName) {
  std::string out;
  out += "// Generated by wellenfloh-fontc from ";
  out += sourceName;
  out += ". Do not edit; change the font text and rebuild.\n\n";
  out += "namespace wellenfloh {\n\n";
  out += "extern const unsigned char kFont8x8[256][8];\n\n";
  out += "const unsigned char kFont8x8[256][8] = {\n";
  char buf[8];
  for (std::size_t code = 0; code < kGlyphCount; ++code) {
    out += "    {";
    for (std::size_t row = 0; row < kGlyphRows; ++row) {
      std::snprintf(buf, sizeof buf, "0x%02X", font.rows[code][row]);
      out += buf;
      if (row + 1 < kGlyphRows) out += ", ";
    }
    out += "},  // ";
    out += hexCode(code);
    // The brackets keep a name ending in a backslash from splicing lines.
    if (!font.names[code].empty()) out += " [" + font.names[code] + "]";
    out += "\n";
  }
  out += "};\n\n}  // namespace wellenfloh\n";
  return out;
}

}  // namespace wellenfloh::fontc
