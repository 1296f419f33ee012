// Fills a manual page from the programs' own tables: the options, the
// machine's keys and the exit codes are written once, in the programs, and
// --help, the manual pages and the README's tables all follow them.
//
//   wellenfloh-manpage PROGRAM TEMPLATE OUT   the page: TEMPLATE's marker lines
//                                             (.\" options, .\" keys,
//                                             .\" exit status) filled in
//   wellenfloh-manpage --list                 what the README must name, a
//                                             line each

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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

std::string Options(const ProgramDoc& doc) {
  std::string out;
  for (const OptionDoc& o : doc.Options) {
    out += ".TP\n";
    if (o.Value != nullptr) {
      out += ".BI \"" + Roff(o.Name) + " \" \"" + Roff(o.Value) + "\"\n";
    } else {
      out += ".B " + Roff(o.Name) + "\n";
    }
    std::string help = o.Help;
    help[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(help[0])));
    out += Roff(help) + ".\n";
  }
  return out;
}

std::string Keys() {
  std::string out;
  for (size_t i = 0; i < kMachineKeyCount; ++i) {
    std::string does = kMachineKeys[i].Does;
    does[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(does[0])));
    out += ".TP\n.B " + Roff(kMachineKeys[i].Keys) + "\n" + Roff(does) + ".\n";
  }
  return out;
}

std::string ExitStatus(const ProgramDoc& doc) {
  std::string out;
  for (const ExitCode& c : doc.ExitCodes) {
    std::string when = c.When;
    when[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(when[0])));
    out += ".TP\n.B " + std::to_string(c.Code) + "\n" + Roff(when) + ".\n";
  }
  return out;
}

int List() {
  for (const ProgramDoc& doc : {WellenflohDoc(), SimDoc(), BoardDoc()}) {
    for (const OptionDoc& o : doc.Options) std::printf("option %s %s\n", doc.Name, o.Name);
    for (const ExitCode& c : doc.ExitCodes) std::printf("exit %s %d\n", doc.Name, c.Code);
  }
  for (size_t i = 0; i < kMachineKeyCount; ++i) std::printf("key %s\n", kMachineKeys[i].Keys);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--list") return List();
  if (argc != 4) {
    std::fprintf(stderr, "usage: wellenfloh-manpage PROGRAM TEMPLATE OUT | --list\n");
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
