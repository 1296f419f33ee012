// Both Windows programs write their lines in UTF-8, and their files and
// standard streams hold the bytes written, as on Linux: no carriage returns
// put in before line ends. The windowed one has no console of its own:
// started from Explorer it shows none, started from a command prompt it
// writes to the prompt's console, unless its output goes elsewhere already.
//
// A console is written in UTF-16, a whole line at a time: fed UTF-8 bytes,
// a console may take the two halves of an umlaut apart and show neither.
// What goes to a console therefore passes through a pipe to a thread of
// its own, which hands each line over whole. What the program writes on a
// stderr that reaches nobody is kept instead, for a message box.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "pc/wide_text.h"
#include "programs/standard_output.h"

namespace wellenfloh {
namespace {

// As much of an unseen stderr as a message box can show.
constexpr size_t kLongestUnseenText = 4096;

bool Unset(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

int StandardFd(std::FILE* stream) {
  if (stream == stdout) return 1;
  return stream == stderr ? 2 : 0;
}

// Points the C library's stream at a copy of handle.
bool Redirect(std::FILE* stream, HANDLE handle) {
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE,
                      DUPLICATE_SAME_ACCESS) == 0) {
    return false;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(copy);
    return false;
  }
  std::fflush(stream);
  const bool redirected = _dup2(fd, StandardFd(stream)) == 0;
  _close(fd);
  // A stream that had no handle at the start has no number either, and
  // freopen refuses it: it is given the standard one.
#ifndef _UCRT
  if (redirected && _fileno(stream) < 0) stream->_file = StandardFd(stream);
#endif
  return redirected;
}

// What the program writes on its streams, passed on line by line.
class LineRelay {
 public:
  using Sink = std::function<void(const std::string&)>;

  // Sends what is written on the streams to sink from now on, through one
  // pipe, so that their lines keep the order they were written in, each
  // whole line in one call; false if the streams are left as they were.
  bool Start(const std::vector<std::FILE*>& streams, Sink sink) {
    if (CreatePipe(&read_, &write_, nullptr, 0) == 0) return false;
    for (std::FILE* stream : streams) {
      if (!Redirect(stream, write_)) {
        Finish();
        return false;
      }
      // Each write of the program reaches the pipe as it is made, as it
      // would reach a console.
      std::setvbuf(stream, nullptr, _IONBF, 0);
      streams_.push_back(stream);
    }
    sink_ = std::move(sink);
    thread_ = std::thread([this] { Pass(); });
    return true;
  }

  // Lets all that was written reach the sink; the streams write to nothing
  // after.
  void Finish() {
    if (read_ == nullptr) return;
    const HANDLE nothing = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    // The pipe closes with its last writer, and the thread reads to its end.
    for (std::FILE* stream : streams_) {
      if (nothing == INVALID_HANDLE_VALUE || !Redirect(stream, nothing)) _close(_fileno(stream));
    }
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    CloseHandle(write_);
    if (thread_.joinable()) thread_.join();
    CloseHandle(read_);
    read_ = write_ = nullptr;
    streams_.clear();
  }

 private:
  void Pass() {
    std::string pending;
    char bytes[4096];
    DWORD got = 0;
    while (ReadFile(read_, bytes, sizeof bytes, &got, nullptr) != 0 && got > 0) {
      pending.append(bytes, got);
      const size_t end = pending.rfind('\n');
      if (end == std::string::npos) continue;
      sink_(pending.substr(0, end + 1));
      pending.erase(0, end + 1);
    }
    if (!pending.empty()) sink_(pending);
  }

  std::vector<std::FILE*> streams_;
  HANDLE read_ = nullptr, write_ = nullptr;
  Sink sink_;
  std::thread thread_;
};

// Writes the lines of the UTF-8 text to a console, through a handle of its
// own: the stream's goes when the stream is pointed elsewhere.
LineRelay::Sink ToConsole(HANDLE handle) {
  HANDLE console = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &console, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  return [console](const std::string& text) {
    const std::wstring wide = Widened(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  };
}

// The console of the command prompt the program was started from; nothing
// if the program has none.
HANDLE ParentConsole() {
  if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) return INVALID_HANDLE_VALUE;
  return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

class ProgramConsole {
 public:
  ProgramConsole() {
    _fmode = _O_BINARY;
    for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    const bool out = Unset(STD_OUTPUT_HANDLE), err = Unset(STD_ERROR_HANDLE);
    const HANDLE parent = out || err ? ParentConsole() : INVALID_HANDLE_VALUE;
    // A stream that had no handle writes to the parent's console.
    std::vector<std::FILE*> toConsole;
    HANDLE console = INVALID_HANDLE_VALUE;
    for (const auto& [stream, unset, handle] :
         {std::tuple(stdout, out, GetStdHandle(STD_OUTPUT_HANDLE)),
          std::tuple(stderr, err, GetStdHandle(STD_ERROR_HANDLE))}) {
      if (!IsConsole(unset ? parent : handle)) continue;
      toConsole.push_back(stream);
      console = unset ? parent : handle;
    }
    if (!toConsole.empty() && !console_.Start(toConsole, ToConsole(console))) {
      // Without the thread the console still takes the bytes.
      if (out) Redirect(stdout, parent);
      if (err) Redirect(stderr, parent);
    }
    if (err && parent == INVALID_HANDLE_VALUE) {
      unseen_ = unseenRelay_.Start({stderr}, [this](const std::string& text) {
        const std::lock_guard<std::mutex> lock(unseenLock_);
        unseenText_ +=
            text.substr(0, kLongestUnseenText - std::min(unseenText_.size(), kLongestUnseenText));
      });
    }
    // The installer and the uninstaller wait for the game while it holds
    // this; Windows lets it go with the program.
    CreateMutexW(nullptr, FALSE, L"Local\\WELLENFLOH");
    codePage_ = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
  }
  // The console is the prompt's too: it gets its own code page back.
  ~ProgramConsole() {
    std::fflush(stdout);
    std::fflush(stderr);
    console_.Finish();
    unseenRelay_.Finish();
    if (codePage_ != 0) SetConsoleOutputCP(codePage_);
  }

  std::optional<std::string> TakeUnseen() {
    if (!unseen_) return std::nullopt;
    unseenRelay_.Finish();
    unseen_ = false;
    const std::lock_guard<std::mutex> lock(unseenLock_);
    return unseenText_;
  }

 private:
  LineRelay console_, unseenRelay_;
  bool unseen_ = false;
  std::mutex unseenLock_;
  std::string unseenText_;
  UINT codePage_ = 0;  // 0: no console
};

// Before main, so that every line finds its console.
ProgramConsole kConsole;

}  // namespace

std::optional<std::string> TakeUnseenErrors() { return kConsole.TakeUnseen(); }

}  // namespace wellenfloh
