// Fills a manual page from the programs' own tables: the options, the
// machine's keys and the exit codes are written once, in the programs, and
// --help, the manual pages and the README's tables all follow them.
//
//   wellenfloh-manpage PROGRAM TEMPLATE OUT   the page: TEMPLATE's marker lines
//                                             (.\" options, .\" keys,
//                                             .\" exit status) filled in
//   wellenfloh-manpage --readme               the README's tables, word for
//                                             word, a row a line
//   wellenfloh-manpage --windows-readme TEMPLATE README OUT
//                                             the Windows read-me: TEMPLATE's
//                                             marker lines ([keys],
//                                             [keys-german], [game-keys])
//                                             filled in, the game's keys from
//                                             the README's table of them

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machines/shared/machine_controls.h"
#include "programs/option_table.h"

using namespace wellenfloh;

namespace {

// Text as roff reads it: hyphens as minus signs, quotes paired, the few
// letters beyond ASCII by their names, nothing a line could take for a
// request.
std::string Roff(const std::string& text) {
  std::string out;
  bool quoteOpen = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const std::string rest = text.substr(i);
    auto named = [&](const char* utf8, const char* name) {
      const std::string s(utf8);
      if (rest.compare(0, s.size(), s) != 0) return false;
      out += name;
      i += s.size() - 1;
      return true;
    };
    if (named("ä", "\\(:a") || named("ö", "\\(:o") || named("ü", "\\(:u") || named("Ä", "\\(:A") ||
        named("Ö", "\\(:O") || named("Ü", "\\(:U") || named("ß", "\\(ss") || named("×", "\\(mu")) {
      continue;
    }
    if (c == '-') {
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else if (c == '"') {
      out += quoteOpen ? "\\(rq" : "\\(lq";
      quoteOpen = !quoteOpen;
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// text as a sentence of its own: a capital first, one full stop last.
std::string Sentence(std::string text) {
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return Roff(text) + (text.ends_with('.') ? "\n" : ".\n");
}

std::string Options(const ProgramDoc& doc) {
  std::string out;
  for (const OptionDoc& o : doc.Options) {
    out += ".TP\n";
    if (!IsOptionName(o.Name)) {
      out += ".I " + Roff(o.Name) + "\n";
    } else if (o.Value != nullptr) {
      out += ".BI \"" + Roff(o.Name) + " \" \"" + Roff(o.Value) + "\"\n";
    } else {
      out += ".B " + Roff(o.Name) + "\n";
    }
    out += Sentence(o.Help);
  }
  return out;
}

// What a machine key does on the text screen after the game.
const char* AfterTheGame(MachineKey key) {
  return AfterRunRuleOf(AfterRunState::TextScreen, AfterRunInput::MachineKey, key).Does;
}

std::string Keys() {
  std::string out;
  for (size_t i = 0; i < kMachineKeyCount; ++i) {
    out += ".TP\n.B " + Roff(kMachineKeys[i].Keys) + "\n" +
           Sentence(std::string(kMachineKeys[i].Does) + "; after the game, " +
                    AfterTheGame(kMachineKeys[i].Key));
  }
  return out;
}

std::string ExitStatus(const ProgramDoc& doc) {
  std::string out;
  for (const ExitCode& c : doc.ExitCodes) {
    out += ".TP\n.B " + std::to_string(c.Code) + "\n" + Sentence(c.When);
  }
  return out;
}

// Text in a cell of a Markdown table.
std::string Cell(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

// The text of an exit code of doc, or "—" if it has none.
std::string WhenOf(const ProgramDoc& doc, int code) {
  for (const ExitCode& c : doc.ExitCodes) {
    if (c.Code == code) return c.When;
  }
  return "—";
}

// The README's tables as it has them, word for word, a row a line after
// the table's name, in the README's order: the machine keys, the answers to
// the text screen after the game and to a replay's last picture, each
// program's options and the exit codes.
int ReadmeTables() {
  const ProgramDoc programs[] = {WellenflohDoc(), SimDoc(), BoardDoc()};
  for (size_t i = 0; i < kMachineKeyCount; ++i) {
    std::printf("keys | %s | %s | %s |\n", Cell(kMachineKeys[i].Keys).c_str(),
                Cell(kMachineKeys[i].Does).c_str(),
                Cell(AfterTheGame(kMachineKeys[i].Key)).c_str());
  }
  for (size_t i = 0; i < kAfterRunRuleCount; ++i) {
    const AfterRunRule& rule = kAfterRunRules[i];
    if (rule.Input != AfterRunInput::MachineKey) {
      std::printf("%s | %s | %s |\n", rule.State == AfterRunState::TextScreen ? "after" : "replay",
                  Cell(rule.Keys).c_str(), Cell(rule.Does).c_str());
    }
  }
  for (const ProgramDoc& doc : programs) {
    for (const OptionDoc& o : doc.Options) {
      const std::string option =
          std::string(o.Name) + (o.Value != nullptr ? " " + std::string(o.Value) : "");
      std::printf("options %s | `%s` | %s |\n", doc.Name, Cell(option).c_str(),
                  Cell(o.Help).c_str());
    }
  }
  std::vector<int> codes;
  for (const ProgramDoc& doc : programs) {
    for (const ExitCode& c : doc.ExitCodes) {
      if (std::find(codes.begin(), codes.end(), c.Code) == codes.end()) codes.push_back(c.Code);
    }
  }
  std::sort(codes.begin(), codes.end());
  for (const int code : codes) {
    std::printf("exit | %d | %s | %s | %s |\n", code, Cell(WhenOf(programs[0], code)).c_str(),
                Cell(WhenOf(programs[1], code)).c_str(), Cell(WhenOf(programs[2], code)).c_str());
  }
  return 0;
}

// Cells of a Markdown table row, trimmed, without the outer bars.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::istringstream in(row.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The README's table of the game's keys ("| Key | In the menu | In play |"),
// as --help lists options.
std::string GameKeys(std::istream& readme) {
  std::vector<std::string> keys, does;
  bool inTable = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind("| Key | In the menu | In play |", 0) == 0) {
      inTable = true;
      std::getline(readme, line);  // the rule under the header
      continue;
    }
    if (!inTable) continue;
    if (line.empty() || line[0] != '|') break;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() < 3) continue;
    std::string what;
    if (!cells[1].empty()) what = "in the menu: " + cells[1];
    if (!cells[2].empty()) what += (what.empty() ? "in play: " : "; in play: ") + cells[2];
    keys.push_back(cells[0]);
    does.push_back(what);
  }
  std::vector<OptionDoc> rows;
  for (size_t i = 0; i < keys.size(); ++i)
    rows.push_back({keys[i].c_str(), nullptr, does[i].c_str()});
  return FormatOptionList(rows);
}

std::string MachineKeys(bool german) {
  std::vector<OptionDoc> rows;
  for (size_t i = 0; i < kMachineKeyCount; ++i) {
    const MachineKeyRow& row = kMachineKeys[i];
    rows.push_back(
        {german ? row.KeysGerman : row.Keys, nullptr, german ? row.DoesGerman : row.Does});
  }
  return FormatOptionList(rows);
}

// A text file as Notepad takes it: UTF-8 with its mark, lines ending in
// CR LF.
std::string WindowsText(const std::string& text) {
  std::string out = "\xEF\xBB\xBF";
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int WindowsReadme(const char* templatePath, const char* readmePath, const char* outPath) {
  std::ifstream in(templatePath), readme(readmePath);
  const std::string gameKeys = readme ? GameKeys(readme) : "";
  if (!in || gameKeys.empty()) {
    std::fprintf(stderr, "wellenfloh-manpage: cannot make the read-me from %s and %s\n",
                 templatePath, readmePath);
    return 1;
  }
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (line == "[keys]") {
      text += MachineKeys(false);
    } else if (line == "[keys-german]") {
      text += MachineKeys(true);
    } else if (line == "[game-keys]") {
      text += gameKeys;
    } else {
      text += line + "\n";
    }
  }
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out << WindowsText(text);
  if (!out.flush()) {
    std::fprintf(stderr, "wellenfloh-manpage: cannot write %s\n", outPath);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--readme") return ReadmeTables();
  if (argc == 5 && std::string(argv[1]) == "--windows-readme") {
    return WindowsReadme(argv[2], argv[3], argv[4]);
  }
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: wellenfloh-manpage PROGRAM TEMPLATE OUT | --readme | --windows-readme "
                 "TEMPLATE README OUT\n");
    return 2;
  }
  const std::string program = argv[1];
  const ProgramDoc doc = program == "wellenfloh"         ? WellenflohDoc()
                         : program == "wellenfloh-board" ? BoardDoc()
                                                         : SimDoc();
  std::ifstream in(argv[2]);
  if (!in || doc.Name != program) {
    std::fprintf(stderr, "wellenfloh-manpage: cannot make the page of %s from %s\n", argv[1],
                 argv[2]);
    return 1;
  }
  std::ostringstream page;
  std::string line;
  while (std::getline(in, line)) {
    if (line == ".\\\" options") {
      page << Options(doc);
    } else if (line == ".\\\" keys") {
      page << Keys();
    } else if (line == ".\\\" exit status") {
      page << ExitStatus(doc);
    } else {
      page << line << "\n";
    }
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out << page.str();
  if (!out.flush()) {
    std::fprintf(stderr, "wellenfloh-manpage: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
