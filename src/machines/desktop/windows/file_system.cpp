#include "machines/desktop/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <shlobj.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "machines/desktop/safe_file.h"
#include "pc/wide_text.h"

namespace wellenfloh {
namespace {

// How many names a new file beside another tries before it gives up.
constexpr int kTemporaryNames = 100;

// ERROR_DISK_QUOTA_EXCEEDED, which mingw's headers lack.
constexpr DWORD kDiskQuotaExceeded = 1295;

// Windows' reasons as the C library's, which the callers word.
struct Reason {
  DWORD Windows;
  int Errno;
};
constexpr Reason kReasons[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},      {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},     {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},  {kDiskQuotaExceeded, ENOSPC},
    {ERROR_WRITE_PROTECT, EROFS},      {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
};

void NoteLastError() {
  const DWORD error = GetLastError();
  errno = EIO;
  for (const Reason& reason : kReasons) {
    if (reason.Windows == error) errno = reason.Errno;
  }
}

// A descriptor of the C library for an open handle; -1 if none is to be had.
int Descriptor(HANDLE file, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    errno = EMFILE;
  }
  return fd;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int OpenToRead(const std::string& path) {
  // Opening a pipe that no one writes fails at once here; a folder opens
  // only with backup semantics, and is told apart.
  const std::wstring wide = Widened(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return -1;
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return -1;
  }
  return Descriptor(file, _O_RDONLY);
}

int OpenToWrite(const std::string& path, bool& regular) {
  HANDLE file = CreateFileW(Widened(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    NoteLastError();
    return -1;
  }
  regular = GetFileType(file) == FILE_TYPE_DISK;
  return Descriptor(file, _O_WRONLY);
}

int CreateFileBeside(const std::string& path, std::string& temporary) {
  const std::string folder = FolderOf(path) + "/.wellenfloh-";
  const DWORD start = GetTickCount() ^ GetCurrentProcessId();
  for (int n = 0; n < kTemporaryNames; ++n) {
    temporary = folder + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(start + n);
    // Shared for deleting, so that it can be renamed into place while it is
    // still being written (a recording).
    HANDLE file = CreateFileW(Widened(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return Descriptor(file, _O_WRONLY);
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  NoteLastError();
  return -1;
}

bool SyncToDisk(int fd) { return _commit(fd) == 0; }

bool RenameReplacing(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widened(from).c_str(), Widened(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  NoteLastError();
  return false;
}

bool RenameKeeping(const std::string& from, const std::string& to) {
  if (MoveFileExW(Widened(from).c_str(), Widened(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  NoteLastError();
  return false;
}

void RemoveFile(const std::string& path) { DeleteFileW(Widened(path).c_str()); }

// A link on Windows needs the administrator's right or the developer mode
// to make, and no dotfile manager there makes one: the name is the file.
std::string LinkTarget(const std::string& path) { return path; }

uint64_t FreeSpaceBeside(const std::string& path) {
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExW(Widened(FolderOf(path)).c_str(), &available, nullptr, nullptr)) {
    return UINT64_MAX;
  }
  return available.QuadPart;
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Widened(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder holds no devices or pipes there; the names of devices (NUL,
// CON, ...) are the system's, not files a user has.
bool IsDeviceOrPipe(const std::string&) { return false; }

bool MakeFolders(const std::string& dir, std::string& error) {
  // The shell makes the folders above too; it wants the system's separators.
  std::wstring wide = Widened(dir);
  for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
  const int made = SHCreateDirectoryExW(nullptr, wide.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) {
    SetLastError(static_cast<DWORD>(made));
    NoteLastError();
    error = dir + ": " + std::strerror(errno);
    return false;
  }
  if (!IsFolder(dir)) {
    error = dir + ": not a folder";
    return false;
  }
  return true;
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::string program = Narrowed(path);
  for (char& c : program) c = c == '\\' ? '/' : c;
  const size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string{} : program.substr(0, slash + 1);
}

}  // namespace wellenfloh
