#pragma once
// A pass-through Platform that makes chosen calls fail, for fault tests:
//
//   FaultPlatform faults(Sys());
//   faults.AddRule({L"copyFile", L"C:\\Program Files\\*", 2, 112}); // the 2nd matching copy: disk full
//   faults.AddRule({L"regSetValue", L"HKLM\\Software\\*\\Plugins\\*\\Installed", 0, 5});
//   faults.SetFreeSpace(1000);
//   PlatformOverride use(faults);
//
// A rule names an operation (the method name, "*" for every operation listed below), a pattern
// matched without regard to case against the call's argument (the table below), which matching
// call fails (0: every one; N: only the Nth) and the error code that call returns without reaching
// the inner platform. The pattern is a DOS wildcard pattern, or with `exact` set a text compared
// as it is (for arguments that hold '*' or '?' themselves, such as a search pattern). Rules are
// tried in the order they were added; every rule whose operation and pattern match counts the
// call, the first one due fires.
//
// The argument a rule's pattern is matched against, per operation:
//   findFirst                     the search pattern
//   findNext                      the pattern of the search it continues (FileSearch::Next)
//   copyFile                      the source path
//   deleteFile, createDirectory, removeDirectory, getFileAttributes, getDiskFreeSpace, openFile
//                                 the path
//   fileRead, fileWrite, fileSeek the path the file was opened with (OpenFile::ReadToEnd and
//                                 ReadLast, Write, SeekToEnd)
//   getProfileString, getProfileSection, writeProfileString
//                                 the INI file's path
//   regCreateKey, regOpenKey      the full path of the key opened: the parent's path, "\", subKey
//   regQueryValue, regSetValue, regDeleteValue
//                                 the key's full path, "\", the value name ("" the default value)
//   regEnumKey, regEnumValue      the key's full path
//   regDeleteKey, regDeleteTree   the full path of the key deleted
//   regBeginTransaction, regEndTransaction
//                                 "" (only "*" matches them)
//   createProcess                 the whole command line
//   shellExecute                  the file started
//   waitForProcess, processExitCode, terminateProcess
//                                 the process's command line (shellExecute: file, " ", parameters)
//   loadLibrary                   the library's path (also for loadResourceLibrary: a rule on the
//                                 loading of a library holds for both ways of loading it)
//   getProcAddress                the library's path, "!", the export's name
//   addConnection, cancelConnection
//                                 the remote name
//   listConnections               "" (only "*" matches it)
//   acquireMachineLock            the lock's name
//   wideCharToMultiByte           the wide text
//   multiByteToWideChar           the bytes, each byte taken as the character of the same value
//
// A key's full path starts with its root's short name (HKLM, HKCU, HKCR, HKU, HKCC) and continues
// with the subkeys as they were named when the key was opened through this wrapper:
// "HKLM\Software\Norvik\Vantix". A key opened before the wrapper was in place is named "?".
//
// How a failed call answers: the error code as its result, with the outputs a failure of that
// call leaves on Windows (no handle, an empty search, kInvalidAttributes, 0 free bytes). The
// profile reads copy the default value (getProfileString) or nothing (getProfileSection) into the
// buffer and give the rule's error as `lastError`, as for a file that cannot be read; a failed
// writeProfileString returns false with the error as `lastError`. waitForProcess answers
// kWaitFailed and getProcAddress a null address; the rule's error is not returned by them.
// regCloseKey, closeProcess and freeLibrary never fail: they only forget the handle's name;
// releaseMachineLock passes through. A failed acquireMachineLock gives no lock (0).
// The calls that cannot fail (directories, command line, code page, time) pass through uncounted.
//
// Counting mode: with SetRecording(true) every call above (failed or passed through) is appended
// to Recorded() as its operation and argument. A sweep records one clean run of a path and then
// runs it once per recorded call with FailCall's rule, which fails exactly that call.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProxyPlatform.h"

namespace zel::platform {

class FaultPlatform : public ProxyPlatform {
public:
  struct Rule {
    std::wstring operation;          // "copyFile", ... or "*"
    std::wstring pathPattern = L"*"; // DOS wildcards, case ignored
    std::uint32_t nthCall = 0;       // 0 = every matching call, N = the Nth matching call only
    ErrorCode error = err::kSuccess; // returned by the failing call
    bool exact = false;              // pathPattern is compared as text, without wildcards
  };
  // One call as the counting mode records it.
  struct Call {
    std::wstring operation;
    std::wstring argument;
    bool operator==(const Call&) const = default;
  };

  explicit FaultPlatform(Platform& inner);
  ~FaultPlatform() override;

  // Adds a rule; the result identifies it for MatchedCalls.
  std::size_t AddRule(Rule rule);
  void ClearRules();
  // How many calls matched rule `rule` so far (fired or not).
  std::uint32_t MatchedCalls(std::size_t rule) const;
  // How many calls operation `operation` received so far (failed or passed through).
  std::uint32_t Calls(const std::wstring& operation) const;

  // Counting mode: records every call from now on (on) or no longer (off); the record is kept.
  void SetRecording(bool on);
  const std::vector<Call>& Recorded() const;
  // The rule that fails call `index` (0-based) of `calls` with `error` and no other: the same
  // operation and argument, compared exactly, counted among the calls equal to it.
  static Rule FailCall(const std::vector<Call>& calls, std::size_t index, ErrorCode error);

  // Called with the call a rule fires on, before that call answers; a crash test ends the process
  // there, as a kill at that moment would.
  void SetOnFire(std::function<void(const Call&)> hook);

  // Makes getDiskFreeSpace answer `bytes` for every path without asking the inner platform;
  // nullopt restores the real answer.
  void SetFreeSpace(std::optional<std::uint64_t> bytes) { freeSpace_ = bytes; }

  // --- files ---
  [[nodiscard]] ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                    FindData& first) override;
  [[nodiscard]] ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                                   bool failIfExists) override;
  [[nodiscard]] ErrorCode deleteFile(const std::wstring& path) override;
  [[nodiscard]] ErrorCode createDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode removeDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) override;
  [[nodiscard]] ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override;
  [[nodiscard]] ErrorCode openFile(const std::wstring& path, FileMode mode,
                                   std::unique_ptr<OpenFile>& file) override;

  // --- profiles ---
  std::uint32_t getProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                 ErrorCode* lastError = nullptr) override;
  std::uint32_t getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  const std::wstring& file, ErrorCode* lastError = nullptr) override;
  bool writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                          const std::wstring& file, ErrorCode* lastError = nullptr) override;

  // --- registry ---
  [[nodiscard]] ErrorCode regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                       RegKey& key, bool* created = nullptr) override;
  [[nodiscard]] ErrorCode regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                     RegKey& key) override;
  [[nodiscard]] ErrorCode regCloseKey(RegKey key) override;
  [[nodiscard]] ErrorCode regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                        std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) override;
  [[nodiscard]] ErrorCode regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode regDeleteKey(RegKey key, const std::wstring& subKey) override;
  [[nodiscard]] ErrorCode regDeleteTree(RegKey key, const std::wstring& subKey) override;
  [[nodiscard]] ErrorCode regDeleteValue(RegKey key, const std::wstring& name) override;
  // The full path this wrapper knows `key` by ("HKLM\Software\...", "?" for a key it did not see
  // opened).
  std::wstring KeyPath(RegKey key) const;

  // --- processes and libraries ---
  [[nodiscard]] ErrorCode createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                        ProcessHandle& process) override;
  [[nodiscard]] ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                                       const std::wstring& directory, ProcessHandle& process) override;
  std::uint32_t waitForProcess(ProcessHandle process, std::uint32_t milliseconds) override;
  [[nodiscard]] ErrorCode processExitCode(ProcessHandle process, std::uint32_t& exitCode) override;
  [[nodiscard]] ErrorCode terminateProcess(ProcessHandle process, std::uint32_t exitCode) override;
  void closeProcess(ProcessHandle process) override;
  [[nodiscard]] ErrorCode acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                             MachineLock& lock) override;
  [[nodiscard]] ErrorCode loadLibrary(const std::wstring& path, LibraryHandle& library) override;
  [[nodiscard]] ErrorCode loadResourceLibrary(const std::wstring& path, LibraryHandle& library) override;
  void* getProcAddress(LibraryHandle library, const char* name) override;
  void freeLibrary(LibraryHandle library) override;

  // --- registry transactions ---
  [[nodiscard]] ErrorCode regBeginTransaction() override;
  [[nodiscard]] ErrorCode regEndTransaction(bool commit) override;

  // --- conversions and network ---
  [[nodiscard]] ErrorCode wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                              std::string& bytes, bool* usedDefault = nullptr) override;
  [[nodiscard]] ErrorCode multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                              std::wstring& text) override;
  [[nodiscard]] ErrorCode addConnection(const std::wstring& remoteName, const std::wstring& user,
                                        const std::optional<std::wstring>& password,
                                        std::uint32_t flags) override;
  [[nodiscard]] ErrorCode cancelConnection(const std::wstring& name, std::uint32_t flags,
                                           bool force) override;
  [[nodiscard]] ErrorCode listConnections(std::vector<Connection>& connections) override;

  // The rules, counters and record, shared with the open files and searches this wrapper hands
  // out, which may outlive it (FaultPlatform.cpp).
  struct State;

private:
  // Counts the call (and records it in counting mode) and returns the error of the first rule
  // due, or 0 to pass it through.
  [[nodiscard]] ErrorCode Check(const wchar_t* operation, const std::wstring& argument);
  // `parent`'s path, "\", `subKey` (just the parent's path for an empty subKey).
  std::wstring SubKeyPath(RegKey parent, const std::wstring& subKey) const;

  std::shared_ptr<State> state_;
  std::optional<std::uint64_t> freeSpace_;
  std::map<RegKey, std::wstring> keys_;
  std::map<ProcessHandle, std::wstring> processes_;
  std::map<LibraryHandle, std::wstring> libraries_;
};

} // namespace zel::platform
