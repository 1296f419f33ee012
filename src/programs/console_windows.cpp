// Both Windows programs write their lines in UTF-8, and their files and
// standard streams hold the bytes written, as on Linux: no carriage returns
// put in before line ends. The windowed one has no console of its own:
// started from Explorer it shows none, started from a command prompt it
// writes to the prompt's console, unless its output goes elsewhere already.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

bool Unset(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

struct ProgramConsole {
  ProgramConsole() {
    const bool out = Unset(STD_OUTPUT_HANDLE), err = Unset(STD_ERROR_HANDLE);
    if ((out || err) && AttachConsole(ATTACH_PARENT_PROCESS)) {
      if (out) std::freopen("CONOUT$", "w", stdout);
      if (err) std::freopen("CONOUT$", "w", stderr);
    }
    codePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    _fmode = _O_BINARY;
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
  }
  // The console is the prompt's too: it gets its own code page back.
  ~ProgramConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    if (codePage_ != 0) SetConsoleOutputCP(codePage_);
  }

 private:
  UINT codePage_ = 0;  // 0: no console
};

// Before main, so that every line finds its console.
const ProgramConsole kConsole;

}  // namespace
