#pragma once
// The operating-system services the tool uses, as one interface with Windows semantics.
//
// Above this layer every path is a Windows path (drive letters, UNC names, backslashes) and every
// failure is a Windows error code (Errors.h). The POSIX back end (platform/posix) emulates a Windows
// machine inside a machine root directory; a Windows back end would forward each call to the API it
// is named after. Tests replace the current instance (PlatformOverride) or wrap it in a
// ProxyPlatform that changes single calls.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform {

// ---------------------------------------------------------------------------------------------
// Files

inline constexpr std::uint32_t kAttrReadOnly = 0x1;
inline constexpr std::uint32_t kAttrHidden = 0x2;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrNormal = 0x80;
// A symbolic link (FILE_ATTRIBUTE_REPARSE_POINT), with kAttrDirectory when it leads to a directory.
inline constexpr std::uint32_t kAttrReparsePoint = 0x400;
inline constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;

// One entry of a directory search (WIN32_FIND_DATAW, reduced to what the tool reads).
struct FindData {
  std::wstring fileName;        // the name as the file system keeps it
  std::uint64_t fileSize = 0;   // 0 for directories
  std::uint32_t attributes = 0; // kAttr* bits
  bool IsDirectory() const { return (attributes & kAttrDirectory) != 0; }
  // The entry is a link: deleting it as what it is (deleteFile, or removeDirectory for a link to a
  // directory) removes the link and leaves its target alone.
  bool IsLink() const { return (attributes & kAttrReparsePoint) != 0; }
};

// An open FindFirstFileW search. Destroying it is FindClose.
class FileSearch {
public:
  virtual ~FileSearch() = default;
  // FindNextFileW: 0 and the next entry, or 18 (no more files) at the end.
  [[nodiscard]] virtual ErrorCode Next(FindData& data) = 0;
};

// How OpenFile opens a file, named after the C library modes the tool's Parts use.
enum class FileMode {
  kRead,   // "rb": must exist
  kUpdate, // "r+b": must exist, read and write, no truncation, position at the start
  kCreate, // "w+b": created or truncated, read and write
  kAppend, // "a+b": created when missing, read and write; every Write lands whole at the end
           // of the file as it is then, also when another process appends between two writes
};

// An open file. Destroying it closes it; every Write has reached the file when it returns.
class OpenFile {
public:
  virtual ~OpenFile() = default;
  [[nodiscard]] virtual ErrorCode Write(const void* data, std::size_t size) = 0;
  // Reads from the current position to the end.
  [[nodiscard]] virtual ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) = 0;
  [[nodiscard]] virtual ErrorCode SeekToEnd() = 0;
  // The last `count` bytes of the file (all of it when it is shorter) into `out`, whatever the
  // position; the position afterwards is not defined, which a kAppend file's writes ignore.
  [[nodiscard]] virtual ErrorCode ReadLast(std::size_t count, std::vector<std::uint8_t>& out) = 0;
};

// ---------------------------------------------------------------------------------------------
// Registry

using RegKey = std::uintptr_t; // HKEY; 0 is "no key"
inline constexpr RegKey kHkeyClassesRoot = 0x80000000u;
inline constexpr RegKey kHkeyCurrentUser = 0x80000001u;
inline constexpr RegKey kHkeyLocalMachine = 0x80000002u;
inline constexpr RegKey kHkeyUsers = 0x80000003u;
inline constexpr RegKey kHkeyCurrentConfig = 0x80000005u;

inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeyRead = 0x20019;
inline constexpr std::uint32_t kKeyAllAccess = 0xF003F;

inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// ---------------------------------------------------------------------------------------------
// Processes and libraries

using ProcessHandle = std::uintptr_t;
inline constexpr ProcessHandle kInvalidProcess = ~ProcessHandle{0};
inline constexpr std::uint32_t kWaitObject0 = 0;
inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

using LibraryHandle = std::uintptr_t; // 0 is "not loaded"
using MachineLock = std::uintptr_t;   // 0 is "not held"

struct LocalTime {
  std::uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// ---------------------------------------------------------------------------------------------

class Platform {
public:
  virtual ~Platform() = default;

  // --- files and directories ---
  // Every call below, and the profile calls, also answers 5 for a name that the machine cannot
  // reach: a symbolic link below a drive or share that leads off the machine (or dangles, or
  // loops), and anything below such a link. A directory search leaves such entries out.
  // FindFirstFileW. On success `search` is the open search and `first` its first entry.
  // Errors: 2 nothing matches / last component missing / trailing backslash on an existing
  // directory; 3 a directory on the way is missing; 267 the directory part is a file;
  // 5 access denied; 123 invalid name.
  [[nodiscard]] virtual ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                            FindData& first) = 0;
  // CopyFileW. Errors: 2/3 source, 5 source is a directory or destination read-only/directory,
  // 3 destination directory missing, 80 exists and failIfExists, 32 same file, 112 disk full.
  [[nodiscard]] virtual ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                                           bool failIfExists) = 0;
  // DeleteFileW. Errors: 2 missing, 3 directory on the way missing, 5 a directory or read-only.
  [[nodiscard]] virtual ErrorCode deleteFile(const std::wstring& path) = 0;
  // CreateDirectoryW (one level). Errors: 183 exists, 3 parent missing, 123 wildcard in name.
  [[nodiscard]] virtual ErrorCode createDirectory(const std::wstring& path) = 0;
  // RemoveDirectoryW. Errors: 145 not empty, 2 missing, 3 parent missing, 267 a file.
  // A link to a directory is removed as the link, whatever its target holds; deleteFile answers 5
  // for it, as for a directory.
  [[nodiscard]] virtual ErrorCode removeDirectory(const std::wstring& path) = 0;
  // GetFileAttributesW: the existence test. Errors: 2, 3.
  [[nodiscard]] virtual ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) = 0;
  // GetDiskFreeSpaceExW: bytes free to the caller on the volume of `path` (a directory).
  [[nodiscard]] virtual ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) = 0;
  // GetSystemDirectoryW ("C:\Windows\System32"), GetWindowsDirectoryW ("C:\Windows"),
  // GetTempPathW (with a trailing backslash).
  virtual std::wstring systemDirectory() = 0;
  virtual std::wstring windowsDirectory() = 0;
  virtual std::wstring tempPath() = 0;
  // The process's current directory as a Windows path (relative paths are resolved against it).
  virtual std::wstring currentDirectory() = 0;
  // Opens a file byte for byte (the install log, dependency.txt, registry files).
  // Errors: 2/3 missing (kRead, kUpdate), 3 directory missing (kCreate), 5 a directory or no rights.
  [[nodiscard]] virtual ErrorCode openFile(const std::wstring& path, FileMode mode,
                                           std::unique_ptr<OpenFile>& file) = 0;

  // --- private-profile (INI) files, with the argument and result conventions of the W API ---
  // A null pointer stands for a NULL argument. `lastError`, when given, receives what
  // GetLastError would return after the call (0 when the call sets none).
  virtual std::uint32_t getProfileString(const wchar_t* section, const wchar_t* key,
                                         const wchar_t* defaultValue, wchar_t* buffer, std::uint32_t size,
                                         const std::wstring& file, ErrorCode* lastError = nullptr) = 0;
  virtual std::uint32_t getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                          const std::wstring& file, ErrorCode* lastError = nullptr) = 0;
  virtual bool writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                  const std::wstring& file, ErrorCode* lastError = nullptr) = 0;

  // --- registry (value name "" is the default value) ---
  // RegCreateKeyExW: creates every missing key on the way. `created` tells whether it was new.
  [[nodiscard]] virtual ErrorCode regCreateKey(RegKey parent, const std::wstring& subKey,
                                               std::uint32_t access, RegKey& key,
                                               bool* created = nullptr) = 0;
  // RegOpenKeyExW. Errors: 2 missing (also for a missing key on the way), 6 bad parent.
  [[nodiscard]] virtual ErrorCode regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                             RegKey& key) = 0;
  [[nodiscard]] virtual ErrorCode regCloseKey(RegKey key) = 0;
  // RegQueryValueExW: the whole data. Errors: 2 missing value, 6 bad key, 1018 key deleted.
  [[nodiscard]] virtual ErrorCode regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                                std::vector<std::uint8_t>& data) = 0;
  // RegSetValueExW. Errors: 5 key opened without write access.
  [[nodiscard]] virtual ErrorCode regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                              const std::vector<std::uint8_t>& data) = 0;
  // RegEnumKeyExW: subkeys sorted by upper-cased name. 259 past the end.
  [[nodiscard]] virtual ErrorCode regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) = 0;
  // RegEnumValueW: values in creation order. 259 past the end.
  [[nodiscard]] virtual ErrorCode regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                               std::uint32_t& type, std::vector<std::uint8_t>& data) = 0;
  // RegDeleteKeyW: 5 while the key has subkeys, 2 missing.
  [[nodiscard]] virtual ErrorCode regDeleteKey(RegKey key, const std::wstring& subKey) = 0;
  // SHDeleteKeyW: the key and everything below it; 2 missing.
  [[nodiscard]] virtual ErrorCode regDeleteTree(RegKey key, const std::wstring& subKey) = 0;
  // RegDeleteValueW: 2 missing.
  [[nodiscard]] virtual ErrorCode regDeleteValue(RegKey key, const std::wstring& name) = 0;
  // CreateTransaction / CommitTransaction (a registry transaction of the kernel transaction
  // manager), for this process's registry writes: the writes between the two calls reach the
  // registry and the disk together at the commit, and others see all of them or none. Each call
  // inside still succeeds or fails alone. Begin: 170 another writer holds the registry past the
  // wait, 1 a transaction is open already, the errors of opening the registry (5, 1017). End
  // (`commit` false drops every write since Begin): 1 no transaction open, 112 disk full, 1016 the
  // commit failed; after a failure nothing of the transaction is kept.
  [[nodiscard]] virtual ErrorCode regBeginTransaction() = 0;
  [[nodiscard]] virtual ErrorCode regEndTransaction(bool commit) = 0;

  // --- processes ---
  // The process's own command line (GetCommandLineW).
  virtual std::wstring commandLine() = 0;
  // CreateProcessW without an application name: the program is the first token of the command
  // line (split with the CommandLineToArgvW rules); a bare name is searched in the system and
  // Windows directories. An empty working directory inherits the current one.
  // Errors: 2 program missing, 3 its directory missing, 5 not executable, 193 not a program.
  [[nodiscard]] virtual ErrorCode createProcess(const std::wstring& commandLine,
                                                const std::wstring& workingDirectory,
                                                ProcessHandle& process) = 0;
  // ShellExecuteExW with the verb "open" and SEE_MASK_NOCLOSEPROCESS: starts `file` with the
  // parameter text (empty for none). Errors as createProcess.
  [[nodiscard]] virtual ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                                               const std::wstring& directory, ProcessHandle& process) = 0;
  // WaitForSingleObject on a process: kWaitObject0, kWaitTimeout or kWaitFailed.
  virtual std::uint32_t waitForProcess(ProcessHandle process, std::uint32_t milliseconds) = 0;
  // GetExitCodeProcess (259 while it still runs).
  [[nodiscard]] virtual ErrorCode processExitCode(ProcessHandle process, std::uint32_t& exitCode) = 0;
  // TerminateProcess: ends the process at once with `exitCode` (what processExitCode then
  // answers). A process that has ended already is left as it is (0). Errors: 6 unknown handle,
  // 5 the process cannot be ended.
  [[nodiscard]] virtual ErrorCode terminateProcess(ProcessHandle process, std::uint32_t exitCode) = 0;
  // CloseHandle on a process handle.
  virtual void closeProcess(ProcessHandle process) = 0;

  // --- one run at a time ---
  // The machine-wide lock `name` (a named mutex in the global namespace, "Global\<name>"; the
  // POSIX back end locks the file <machine root>/<name>.lock), waited for up to `milliseconds`
  // (kInfinite: no limit) while another process holds it. Held until releaseMachineLock, or until
  // the process ends however it ends: the system lets go of it then, and the next taker gets it.
  // A process takes a lock once; programs it starts do not hold it.
  // Errors: 258 another process held it for all of `milliseconds`; 123 `name` is empty, "." or
  // "..", or holds "\" or "/"; 5 the lock cannot be made or opened (no rights); the POSIX back end
  // also the errors of creating its file (3, 112, ...).
  [[nodiscard]] virtual ErrorCode acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                                     MachineLock& lock) = 0;
  // ReleaseMutex and CloseHandle: lets go of a lock acquireMachineLock gave; 0 is ignored.
  virtual void releaseMachineLock(MachineLock lock) = 0;

  // --- dynamic libraries ---
  // LoadLibraryW. Errors: 126 missing or not loadable.
  [[nodiscard]] virtual ErrorCode loadLibrary(const std::wstring& path, LibraryHandle& library) = 0;
  virtual void* getProcAddress(LibraryHandle library, const char* name) = 0;
  virtual void freeLibrary(LibraryHandle library) = 0;
  // LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE: a library whose resources are read and whose
  // code never runs (a resource library). Where resource libraries carry code (the POSIX back end's
  // export their tables), as loadLibrary. Errors as loadLibrary; freed with freeLibrary.
  [[nodiscard]] virtual ErrorCode loadResourceLibrary(const std::wstring& path, LibraryHandle& library) = 0;
  // LoadStringW: string `id` of the library's string table. Errors: 1814 no such string (also
  // for an empty one), 1813 the library has no string table, 6 no library.
  [[nodiscard]] virtual ErrorCode loadString(LibraryHandle library, std::uint32_t id, std::wstring& text) = 0;
  // FindResourceW, LoadResource and SizeofResource: the bytes of resource `id` of type `type`
  // (5 a dialog template). Errors: 1813 no resource of the type, 1814 none of the id, 6 no library.
  [[nodiscard]] virtual ErrorCode findResource(LibraryHandle library, std::uint32_t type, std::uint32_t id,
                                               std::vector<std::uint8_t>& bytes) = 0;

  // --- code page and time ---
  // GetACP: the machine's ANSI code page (1252 unless the registry says otherwise).
  virtual std::uint32_t ansiCodePage() = 0;
  // IsValidCodePage: whether the conversions below know the code page.
  virtual bool isValidCodePage(std::uint32_t codePage) = 0;
  // WideCharToMultiByte without flags and with the default character "?": a character the code
  // page cannot hold becomes "?" and sets `usedDefault`. Unlike Windows, 1252 passes U+0081,
  // U+008D, U+008F, U+0090 and U+009D through as the byte of the same value, as it reads them.
  // Errors: 87 a code page isValidCodePage refuses; 4 or 8 no converter could be made.
  [[nodiscard]] virtual ErrorCode wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                                      std::string& bytes, bool* usedDefault = nullptr) = 0;
  // MultiByteToWideChar without flags: bytes that form no character of the code page become
  // U+FFFD, one per byte; the five bytes 1252 leaves undefined become the C1 control of the same
  // value, as on Windows. Errors as wideCharToMultiByte.
  [[nodiscard]] virtual ErrorCode multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                                      std::wstring& text) = 0;
  virtual LocalTime localTime() = 0;

  // --- network connections (no local device is ever redirected) ---
  // WNetAddConnection3W without a local name: signs on to the share `remoteName`
  // ("\\SERVER\SHARE") as `user` (empty: the default credentials) with `password` (none: the
  // default password of `user`, which a server accepts only where it trusts this machine's logon
  // session of that user). A share that requires sign-on refuses file access with 5
  // until a connection to it exists; a connection lasts, for every process of the machine, until
  // it is cancelled. Connecting again to a share already connected under the same user answers 0.
  // `flags` (CONNECT_*) are accepted and have no effect.
  // Errors: 1222 the machine has no network; 67 not a "\\SERVER\SHARE" name or the share is
  // unknown; 53 the server is unknown; 1326 the user is unknown to the server (or the default
  // credentials are refused); 86 the password is wrong; 65 the user may not use the share;
  // 1219 the server is connected under another user. `password` none where the logon session is not
  // trusted is a wrong password (86).
  [[nodiscard]] virtual ErrorCode addConnection(const std::wstring& remoteName, const std::wstring& user,
                                                const std::optional<std::wstring>& password,
                                                std::uint32_t flags) = 0;
  // WNetCancelConnection2W on a remote name. `flags` and `force` are accepted: no file is ever
  // held open through a connection, so there is nothing to force. Errors: 1222 the machine has no
  // network; 2250 not connected.
  [[nodiscard]] virtual ErrorCode cancelConnection(const std::wstring& name, std::uint32_t flags,
                                                   bool force) = 0;
  // The remote names connected, with their users (WNetOpenEnum / WNetEnumResourceW on connected
  // resources), in the order they were made. Errors: 1222 no network.
  struct Connection {
    std::wstring remoteName;
    std::wstring user;
  };
  [[nodiscard]] virtual ErrorCode listConnections(std::vector<Connection>& connections) = 0;
};

// The instance every layer calls: the current override, else DefaultPlatform().
Platform& Sys();

// --- defined by the back end the build chose (CMake option ZEL_PLATFORM) ---
// The back end's own instance, made on first use and never destroyed, so that calls from static
// destructors still work. The POSIX one emulates the machine in $ZELINPLG_ROOT.
Platform& DefaultPlatform();
// Why the machine this process would work on cannot be used, told before anything of it is made
// or read (a sentence for standard error), or "" when it can be. The POSIX back end refuses a
// ZELINPLG_ROOT that is not an absolute path: it would make a machine in whatever directory the
// program was started from.
std::wstring MachineProblem();
// Hands the arguments of main to the back end before anything else runs; commandLine() is built
// from them where the host keeps no Windows command line (a back end that has one ignores them).
void SetProcessArguments(int argc, char** argv);

// Makes `replacement` the current instance for its lifetime (tests); restores the previous one.
class PlatformOverride {
public:
  explicit PlatformOverride(Platform& replacement);
  ~PlatformOverride();
  PlatformOverride(const PlatformOverride&) = delete;
  PlatformOverride& operator=(const PlatformOverride&) = delete;

private:
  Platform* previous_;
};

} // namespace zel::platform
