/*
 * Lays out options and exit codes as two columns of help text, with the descriptions wrapped and
 * indented to the second column.
 */
#include "programs/option_table.h"

#include <sstream>

namespace wellenfloh {
namespace {

constexpr size_t kHelpColumn = 21, kLineWidth = 79;

// How many columns UTF-8 text takes on a terminal: a character each.
size_t Columns(const std::string& text) {
  size_t columns = 0;
  // UTF-8 continuation bytes are not counted, so a two-byte umlaut is one column.
  for (const char c : text) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// text wrapped into lines of at most width, each after indent.
std::string Wrapped(const std::string& text, size_t firstLineUsed, size_t indent) {
  std::istringstream words(text);
  std::string word, out;
  size_t used = firstLineUsed;
  bool lineEmpty = true;
  while (words >> word) {
    // A word may end exactly at column 79. One too long for any line is still put on a line of its
    // own, since an empty line is never broken.
    if (!lineEmpty && used + 1 + Columns(word) > kLineWidth) {
      out += "\n" + std::string(indent, ' ');
      used = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++used;
    }
    out += word;
    used += Columns(word);
    lineEmpty = false;
  }
  return out + "\n";
}

}  // namespace

std::string FormatOptionList(const std::vector<OptionDoc>& options) {
  std::string out;
  for (const OptionDoc& o : options) {
    std::string head = std::string("  ") + o.Name;
    if (o.Value != nullptr) head += std::string(" ") + o.Value;
    // At least two spaces must follow the head: 19 columns still fit, 20 put the help on the next
    // line.
    if (Columns(head) + 2 > kHelpColumn) {
      out += head + "\n" + std::string(kHelpColumn, ' ');
    } else {
      out += head + std::string(kHelpColumn - Columns(head), ' ');
    }
    out += Wrapped(o.Help, kHelpColumn, kHelpColumn);
  }
  return out;
}

std::string FormatExitCodes(const std::vector<ExitCode>& codes) {
  std::string out;
  for (const ExitCode& c : codes) {
    std::string head = "  " + std::to_string(c.Code);
    // The head must not exceed eight characters, as the subtraction is unsigned; code 0 gets five
    // spaces.
    out += head + std::string(8 - head.size(), ' ') + Wrapped(c.When, 8, 8);
  }
  return out;
}

}  // namespace wellenfloh
