#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace wellenfloh {

// What the documents say of one option: its name, the placeholder of its
// value (nullptr if it takes none) and what it does, in plain text. --help,
// the manual pages and the README's tables are all made from these. A name
// that is no option (no leading "-") stands for an argument given alone,
// such as the file a desktop opens the program with: its value is the
// argument itself.
struct OptionDoc {
  const char* Name;
  const char* Value;
  const char* Help;
};

// One option of a program: its documents, what its value must be (for a
// refusal), and how it is taken. Take returns false if the value is no such
// thing, with its own reason in error or, if it leaves error empty, the
// option's Wants.
template <typename Options>
struct Option {
  OptionDoc Doc;
  const char* Wants;
  bool (*Take)(Options& options, const std::string& value, std::string& error);
};

// An exit code of a program and when it comes.
struct ExitCode {
  int Code;
  const char* When;
};

// The documents of a program's command line, for --help and its manual page.
struct ProgramDoc {
  const char* Name;
  std::vector<OptionDoc> Options;
  std::vector<ExitCode> ExitCodes;
};

ProgramDoc WellenflohDoc();
ProgramDoc SimDoc();
ProgramDoc BoardDoc();

// The options as --help lists them: each name and value, its help beside it,
// wrapped to the terminal's 80 columns.
std::string FormatOptionList(const std::vector<OptionDoc>& options);
// The exit codes as --help lists them.
std::string FormatExitCodes(const std::vector<ExitCode>& codes);

inline bool IsOptionName(const std::string& arg) { return !arg.empty() && arg[0] == '-'; }

// Takes args by the table; a refusal names the argument and what it needed.
template <typename Options, size_t N>
bool TakeOptions(const Option<Options> (&table)[N], const std::vector<std::string>& args,
                 Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const Option<Options>* option = nullptr;
    for (const Option<Options>& o : table) {
      const bool alone = !IsOptionName(o.Doc.Name);
      if (alone ? !IsOptionName(args[i]) : args[i] == o.Doc.Name) option = &o;
    }
    if (option == nullptr) {
      error = "unknown option \"" + args[i] + "\" (see --help)";
      return false;
    }
    std::string value;
    if (!IsOptionName(option->Doc.Name)) {
      value = args[i];
    } else if (option->Doc.Value != nullptr) {
      if (i + 1 >= args.size()) {
        error = args[i] + " needs " + option->Wants;
        return false;
      }
      value = args[++i];
    }
    error.clear();
    if (!option->Take(options, value, error)) {
      if (error.empty()) {
        error =
            std::string(option->Doc.Name) + " needs " + option->Wants + ", not \"" + value + "\"";
      }
      return false;
    }
  }
  return true;
}

// Takes the recording a program is given (a file's name, given alone, or
// the field's own option): one at most.
template <typename Options, std::string Options::*Field>
bool TakeOneRecording(Options& options, const std::string& value, std::string& error) {
  if (!(options.*Field).empty()) {
    error = "one recording at a time: \"" + value + "\" and \"" + options.*Field + "\"";
    return false;
  }
  return !(options.*Field = value).empty();
}

template <typename Options, size_t N>
std::vector<OptionDoc> DocsOf(const Option<Options> (&table)[N]) {
  std::vector<OptionDoc> docs;
  for (const Option<Options>& o : table) docs.push_back(o.Doc);
  return docs;
}

}  // namespace wellenfloh
