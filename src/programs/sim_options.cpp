/*
 * Describes the sim's command line in one table and turns arguments into SimOptions. Each row
 * pairs an option's documents with the function that takes its value, so the help and the parser
 * share the same names. Values are checked one at a time as they are taken; rules between options
 * are checked afterwards, when all are known. Key scripts, given inline or in a file, become
 * keystrokes with a virtual time.
 */
#include "programs/sim_options.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

#include "machines/desktop/safe_file.h"
#include "machines/shared/pc_keys.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "programs/standard_output.h"

namespace wellenfloh {

namespace {

// The whole text must be the number: "12x" fails because parsing stops at the x, and " 12" and
// "+12" fail at their first character. A number too large for 64 bits comes back as an error in
// ec. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A virtual time of the run, from 0 to the longest run.
bool ParseMs(const std::string& text, int64_t& ms) {
  // Parsed into a local, because ParseInt may store a number and still fail: for "12x" it leaves
  // 12. ms changes only when the text is good.
  int64_t value = 0;
  if (!ParseInt(text, value) || value < 0 || value > kLatestSimMs) return false;
  ms = value;
  return true;
}

// A key script is a few items a second of play; one far longer is no script.
constexpr size_t kLongestKeyScript = 16 * 1024 * 1024;

// The keys a script names: the PC's keys that type no text, as the keyboard
// gives them, and three that type a character a script cannot write alone.
const std::map<std::string, Keystroke>& NamedKeys() {
  // Built on the first call and kept for the life of the program, so the references handed out
  // stay valid.
  static const std::map<std::string, Keystroke> keys = [] {
    struct Named {
      const char* Name;
      PcKey Key;
    };
    constexpr Named kPcKeys[] = {
        {"Enter", PcKey::Enter}, {"Esc", PcKey::Esc},
        {"Tab", PcKey::Tab},     {"Backspace", PcKey::Backspace},
        {"Left", PcKey::Left},   {"Right", PcKey::Right},
        {"Up", PcKey::Up},       {"Down", PcKey::Down},
        {"Home", PcKey::Home},   {"End", PcKey::End},
        {"PgUp", PcKey::PageUp}, {"PgDn", PcKey::PageDown},
        {"Ins", PcKey::Insert},  {"Del", PcKey::Delete},
        {"F1", PcKey::F1},       {"F2", PcKey::F2},
        {"F3", PcKey::F3},       {"F4", PcKey::F4},
        {"F5", PcKey::F5},       {"F6", PcKey::F6},
        {"F7", PcKey::F7},       {"F8", PcKey::F8},
        {"F9", PcKey::F9},       {"F10", PcKey::F10},
    };
    std::map<std::string, Keystroke> k = {
        {"Space", {' ', scan::Space}}, {"Plus", {'+', 0x1B}}, {"Minus", {'-', 0x35}}};
    // The result is dereferenced unchecked, so a key added to kPcKeys must be one that
    // ControlKeystroke has a keystroke for.
    for (const Named& n : kPcKeys) k[n.Name] = *ControlKeystroke(n.Key);
    return k;
  }();
  return keys;
}

// Tries the names first, which are case-sensitive, then a single character. "Enter" is found in
// the map; "enter" is not, and being five characters long it is refused.
bool ParseKey(const std::string& name, Keystroke& key) {
  if (auto it = NamedKeys().find(name); it != NamedKeys().end()) {
    key = it->second;
    return true;
  }
  std::string cp;
  // The length is checked after the conversion, because one character may be several bytes in
  // UTF-8: "ä" is two there and one in code page 437. An empty name fails here as well.
  if (!Cp437FromUtf8(name, cp) || cp.size() != 1) return false;
  const auto c = static_cast<unsigned char>(cp[0]);
  // Codes below 0x20 and 0x7F are control characters in ASCII, not printable ones; keys such as
  // Enter and Tab have to be given by name.
  if (c < 0x20 || c == 0x7F) return false;
  key = {c, 0};
  return true;
}

// The script in a file: a regular file only, read whole, so that a folder,
// a device or a named pipe is refused at once.
bool ReadKeyScript(const std::string& path, std::string& script, std::string& error) {
  std::vector<uint8_t> bytes;
  int failure = 0;
  // The size limit goes into the read itself, so a larger file is refused as trouble instead of
  // being cut off and parsed in part.
  const ReadTrouble trouble = ReadWholeFile(path, kLongestKeyScript, bytes, failure);
  if (trouble != ReadTrouble::None) {
    error = "cannot read key script " + path + ": " +
            ReadTroubleWords(trouble, failure, "it is larger than 16 MiB");
    return false;
  }
  script.assign(bytes.begin(), bytes.end());
  return true;
}

// A replay takes what the program observes from its recording alone.
bool CheckReplay(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
  // Only a run without a replay gets the default bound, and only if --until set no end; a replay
  // ends with its recording.
  if (options.Replay.empty()) {
    if (!options.Machine.UntilMs) options.Machine.BoundMs = kSimBoundMs;
    return true;
  }
  const std::string replay = options.Verify ? "--verify" : "--replay";
  for (const char* own : {"--keys", "--clock", "--no-display", "--record", "--replay"}) {
    // The arguments are searched, not the options, because a field cannot tell an option given
    // with its default, such as --clock 12:00:00.00, from one left out. own is compared with a
    // std::string, so by its text. Under --replay the option skips itself; under --verify a
    // --replay is refused too, since both fill the same field.
    if (own != replay && std::find(args.begin(), args.end(), own) != args.end()) {
      error = replay +
              " takes the keys, the clock and the display from the recording; "
              "leave out " +
              own;
      return false;
    }
  }
  return true;
}

bool TakeKeys(SimOptions& options, const std::string& value, std::string& error) {
  std::string script = value;
  // A leading '@' cannot begin an inline script, whose items start with a number, so it is free to
  // mark a file name. What the file holds is parsed as it stands: an '@' inside it opens no
  // further file.
  if (!value.empty() && value[0] == '@' && !ReadKeyScript(value.substr(1), script, error)) {
    return false;
  }
  // Keys are appended, so a second --keys adds to the first.
  return ParseKeyScript(script, options.Machine.Keys, error);
}

bool TakeHeap(SimOptions& options, const std::string& value, std::string&) {
  int64_t bytes = 0;
  // The range is checked on the 64-bit value before it is narrowed, so a negative or huge count
  // cannot wrap into a plausible one. Both 0 and 16777216 are accepted.
  if (!ParseInt(value, bytes) || bytes < 0 || bytes > 16 * 1024 * 1024) return false;
  options.HeapBytes = static_cast<uint32_t>(bytes);
  return true;
}

bool TakeUntil(SimOptions& options, const std::string& value, std::string&) {
  int64_t ms = 0;
  if (!ParseMs(value, ms)) return false;
  // UntilMs is optional, so --until 0 is a real limit and not the same as none.
  options.Machine.UntilMs = ms;
  return true;
}

bool TakeShot(SimOptions& options, const std::string& value, std::string&) {
  // Only the first colon splits, so the file name may hold more: "500:a:b.png" is a shot at 500 ms
  // into a:b.png. "500:" has no name and is refused.
  const size_t colon = value.find(':');
  int64_t ms = 0;
  if (colon == std::string::npos || !ParseMs(value.substr(0, colon), ms) ||
      colon + 1 == value.size()) {
    return false;
  }
  // Each --shot adds an entry, and main arranges a callback for every one of them.
  options.Shots.push_back({ms, value.substr(colon + 1)});
  return true;
}

// An option that names a file: any name but none.
template <std::string SimOptions::*Field>
bool TakeFile(SimOptions& options, const std::string& value, std::string&) {
  // The assignment yields the field itself, which is then tested: an empty name is stored but
  // refused, and the caller reports the row's Wants. Given twice, the last name stands.
  return !(options.*Field = value).empty();
}

using SimOption = Option<SimOptions>;

// TakeOptions looks each argument up here, and the help lists the rows in this order. A row may
// leave Wants null only if it takes no value and its Take never fails, because a refusal without
// its own words builds its message from Wants. FILE has no leading "-", so it receives every
// argument that is neither an option nor an option's value.
const SimOption kOptions[] = {
    {{"--keys", "SCRIPT",
      "keystrokes: whitespace-separated MS:KEY items; at virtual millisecond MS since program "
      "start KEY enters the keyboard buffer (items with the same MS keep their order). KEY is one "
      "printable character or one of Enter Esc Space Plus Minus Left Right Up Down Tab Backspace "
      "Home End PgUp PgDn Ins Del F1 ... F10. @FILE reads the script from FILE, a regular file of "
      "at most 16 MiB."},
     "a key script",
     TakeKeys},
    {{"--heap", "BYTES", "total free heap at program start (default 262144)"},
     "a byte count from 0 to 16777216",
     TakeHeap},
    {{"--clock", "HH:MM:SS.cc", "time of day at start (default 12:00:00.00)"},
     "HH:MM:SS.cc",
     [](SimOptions& o, const std::string& v, std::string&) {
       // A malformed time is refused with the row's Wants, since no error text is set here.
       return ParseClock(v, o.Machine.StartTimeOfDayMicros);
     }},
    {{"--no-display", nullptr, "the display cannot be opened"},
     nullptr,
     [](SimOptions& o, const std::string&, std::string&) {
       o.Machine.DisplayAvailable = false;
       return true;
     }},
    {{"--until", "MS",
      "end the run at virtual MS (exit code 124); without it a run ends the same way at 4 "
      "virtual hours (14400000 ms), a replay when its recording ends. Every MS of the sim, here, "
      "in --shot and in a key script, is at most 2592000000 (30 days)"},
     "milliseconds from 0 to 2592000000",
     TakeUntil},
    {{"--shot", "MS:FILE.png",
      "PNG of the visible page at virtual MS (repeatable); a run that ends before MS says so "
      "on stderr, as one that ends before --until MS does"},
     "MS:FILE.png, MS from 0 to 2592000000",
     TakeShot},
    {{"--final-shot", "FILE.png", "PNG of the visible page at the end of the run"},
     "a file name",
     TakeFile<&SimOptions::FinalShot>},
    {{"--sound-log", "FILE", "one line per speaker change: \"ms.mmm hz\" (0 = silent)"},
     "a file name",
     TakeFile<&SimOptions::SoundLog>},
    {{"--wav", "FILE",
      "the speaker as a player hears it, from virtual 0 to the end of the run: WAV, 48000 Hz, "
      "16-bit mono, written as it is rendered; RF64 past 4 GiB (a run of about 12.4 hours). A "
      "run longer than 24 hours, or a file the disk has no room for, is not written"},
     "a file name",
     TakeFile<&SimOptions::Wav>},
    {{"--trace", "FILE", "one JSON object per paced frame"},
     "a file name",
     TakeFile<&SimOptions::Trace>},
    {{"--record", "FILE",
      "record the run into FILE as it goes: what the program observed of the machine"},
     "a file name",
     TakeFile<&SimOptions::Record>},
    {{"--replay", "FILE",
      "replay a recording (of wellenfloh --record or of --record here) instead of --keys, "
      "--clock and --no-display; a run that departs from it stops at the first frame that "
      "differs with exit code 3, a recording that ends before its run did replays up to its "
      "last frame (exit code 4), a file that is no recording ends the sim with exit code 2 "
      "before anything runs"},
     "a file name",
     TakeFile<&SimOptions::Replay>},
    {{"--verify", "FILE",
      "replay the recording in FILE as --replay does, without the console text, and print "
      "what it proves as one line of JSON: score, lives (fish left), level (the level reached, "
      "0 before play), dragon_beaten, frames (that replayed as recorded), game_ms (virtual "
      "time from start to end), ended (game_over, both_levels, ende, closed, failed, cut_short "
      "or departed) and checksum (the file's SHA-256). Every number comes from the replay, "
      "none from the file's word; a file that is no recording prints nothing"},
     "a file name",
     [](SimOptions& o, const std::string& v, std::string&) {
       // Shares the Replay field with --replay, so main loads both alike; the flag silences the
       // console and asks for the proof.
       o.Verify = true;
       return !(o.Replay = v).empty();
     }},
    {{"--link", "BASEURL",
      "print the address of the page at BASEURL (where the browser build is served, or any "
      "copy of it) that plays the recording FILE, given after it, and nothing else; a game "
      "too long for a link is refused (exit code 2), to be shared as the file instead"},
     "the address of the page",
     TakeFile<&SimOptions::LinkBase>},
    {{"FILE", nullptr, "the recording --link makes a link to"},
     "a file name",
     TakeOneRecording<SimOptions, &SimOptions::LinkFile>},
    {{"--version", nullptr, "print the version, and nothing else"},
     nullptr,
     [](SimOptions& o, const std::string&, std::string&) { return o.Version = true; }},
    {{"--help", nullptr, "print the options and the exit codes"},
     nullptr,
     [](SimOptions& o, const std::string&, std::string&) { return o.Help = true; }},
};

}  // namespace

// Splits at whitespace, then each item at its first colon, so "500::" presses the colon key at 500
// ms. An empty script is valid and adds nothing. At a bad item parsing stops with the earlier keys
// already in keys, so a caller must not use them after false.
bool ParseKeyScript(const std::string& script, std::vector<HeadlessBackend::TimedKeystroke>& keys,
                    std::string& error) {
  std::istringstream items(script);
  std::string item;
  while (items >> item) {
    const size_t colon = item.find(':');
    int64_t ms = 0;
    Keystroke key;
    if (colon == std::string::npos || !ParseMs(item.substr(0, colon), ms) ||
        !ParseKey(item.substr(colon + 1), key)) {
      error = "bad key script item \"" + item +
              "\" (expected MS:KEY, MS from 0 to 2592000000, for example 500:Enter)";
      return false;
    }
    // Appended in script order and not sorted here, so items with the same time stay in the order
    // they were written.
    keys.push_back({ms, key});
  }
  return true;
}

// The options come from the table, but the exit codes are listed by hand. Apart from
// kOutputLostExitCode they are plain numbers, so a code changed where it is returned has to be
// changed here too.
ProgramDoc SimDoc() {
  return {"wellenfloh-sim",
          DocsOf(kOptions),
          {{0,
            "the game ended, \"Ende\" was chosen, or a start-up check failed (its message "
            "says which)"},
           {1, "no display could be opened (--no-display)"},
           {2,
            "a malformed option or key script, or a file that is no recording or is "
            "damaged, before anything runs; a recording that cannot be created or written; "
            "a recording too long for --link"},
           {3, "a replay departed from its recording: a line on stderr names the frame"},
           {4,
            "a replay reached the end of a recording that ends before its run did (the "
            "recorder was stopped, or it was saved during the run): a line on stderr names "
            "its last frame"},
           {kOutputLostExitCode,
            "the standard output could not be written (a pipe nobody reads, a full disk): "
            "--version, --help, or the console text of a run; or a file a run was to write "
            "(--trace, --shot, --final-shot, --sound-log, --wav) could not be written whole"},
           {100, "a sprite file could not be read"},
           {124, "the run was stopped by --until or the bound of 4 virtual hours"},
           {203, "memory ran out"}}};
}

// Joins fixed text with the two lists. The exit codes are taken from SimDoc, so that --help and
// the program's other documents cannot differ.
std::string SimHelp() {
  return "wellenfloh-sim: runs WELLENFLOH headless, in virtual time. The sprite files\n"
         "are those of the installed game, or in the build tree those of the current\n"
         "directory. Console text goes to stdout; the exit code is the program's own.\n\n" +
         FormatOptionList(DocsOf(kOptions)) +
         "\nA run that waits for a key when the script has none left ends as --until does.\n\n"
         "Exit codes:\n\n" +
         FormatExitCodes(SimDoc().ExitCodes);
}

// Takes the arguments one by one, then checks the rules between them. The checks run even when
// --help or --version was given, so a bad argument beside them is still refused. On false, options
// may be partly filled and only error is of use.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& options,
                     std::string& error) {
  if (!TakeOptions(kOptions, args, options, error)) return false;
  // The two differ only when exactly one of the page and the recording was given; both or neither
  // pass. The message then names the one that is missing.
  if (options.LinkBase.empty() != options.LinkFile.empty()) {
    error = options.LinkBase.empty() ? "a recording FILE alone is for --link BASEURL FILE"
                                     : "--link needs the recording FILE after BASEURL";
    return false;
  }
  return CheckReplay(args, options, error);
}

}  // namespace wellenfloh
