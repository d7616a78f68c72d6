/*
 * Win32Platform implements the whole Platform interface for Windows, with one .cpp file for each
 * group of overrides. The interface's handles (library, process, machine lock, registry key) are
 * plain integers that the .cpp files cast to and from HMODULE, HANDLE or HKEY. The only state is
 * transaction_. regBeginTransaction sets it and regEndTransaction clears it. While it is nonzero,
 * regCreateKey, regOpenKey, regDeleteKey and regDeleteTree go through the transacted registry
 * calls, so a transaction's changes only hold if they are made between those two calls.
 */
#pragma once
// The Windows back end: each call of the platform interface forwards to the Windows function it is
// named after, and a failure is the code GetLastError (or the registry or network call) gives.
// Each concern lives in its own file (Win32Files, Win32Profile, ...); no Windows type appears here.
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zel::platform::win32 {

class Win32Platform : public Platform {
public:
  Win32Platform();
  // A transaction still open at destruction is closed here, not committed; the instance from
  // DefaultPlatform is never deleted, so this destructor does not run for it.
  ~Win32Platform() override;

  // Win32Files.cpp
  [[nodiscard]] ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                    FindData& first) override;
  [[nodiscard]] ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                                   bool failIfExists) override;
  [[nodiscard]] ErrorCode deleteFile(const std::wstring& path) override;
  [[nodiscard]] ErrorCode createDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode removeDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) override;
  [[nodiscard]] ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override;
  std::wstring systemDirectory() override;
  std::wstring windowsDirectory() override;
  std::wstring tempPath() override;
  std::wstring currentDirectory() override;
  [[nodiscard]] ErrorCode openFile(const std::wstring& path, FileMode mode,
                                   std::unique_ptr<OpenFile>& file) override;

  // Win32Profile.cpp
  std::uint32_t getProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                 ErrorCode* lastError) override;
  // Like getProfileString and writeProfileString, this clears the thread's last error before the
  // call, so a null lastError is allowed and 0 means Windows set no error.
  std::uint32_t getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  const std::wstring& file, ErrorCode* lastError) override;
  bool writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                          const std::wstring& file, ErrorCode* lastError) override;

  // Win32Registry.cpp
  [[nodiscard]] ErrorCode regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                       RegKey& key, bool* created) override;
  // A parent of kHkeyClassesRoot up to 0x80000006 is taken as a predefined key and sign-extended
  // into an HKEY; any other value must be a handle this class handed out.
  [[nodiscard]] ErrorCode regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                     RegKey& key) override;
  [[nodiscard]] ErrorCode regCloseKey(RegKey key) override;
  // Asks again until the value fits, because it can grow between calls; on failure data is empty
  // and type is left untouched.
  [[nodiscard]] ErrorCode regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                        std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) override;
  // The name is assigned only on success, with at most 255 characters; on failure name keeps its
  // earlier content.
  [[nodiscard]] ErrorCode regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) override;
  [[nodiscard]] ErrorCode regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode regDeleteKey(RegKey key, const std::wstring& subKey) override;
  // Inside a transaction this opens subKey with KEY_ALL_ACCESS, empties it with RegDeleteTreeW,
  // closes it, and only then deletes the key itself.
  [[nodiscard]] ErrorCode regDeleteTree(RegKey key, const std::wstring& subKey) override;
  [[nodiscard]] ErrorCode regDeleteValue(RegKey key, const std::wstring& name) override;
  // A second call while one is open gives kInvalidFunction; under Wine it gives
  // kCallNotImplemented without opening anything.
  [[nodiscard]] ErrorCode regBeginTransaction() override;
  // transaction_ is cleared before the commit or rollback, so a failed commit still ends the
  // transaction and closes its handle.
  [[nodiscard]] ErrorCode regEndTransaction(bool commit) override;

  // Win32Process.cpp
  std::wstring commandLine() override;
  [[nodiscard]] ErrorCode createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                        ProcessHandle& process) override;
  // Can succeed with process still kInvalidProcess when the shell gives back no process handle.
  [[nodiscard]] ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                                       const std::wstring& directory, ProcessHandle& process) override;
  // Returns the raw WaitForSingleObject result, for example WAIT_OBJECT_0 once the process has
  // ended or WAIT_TIMEOUT.
  std::uint32_t waitForProcess(ProcessHandle process, std::uint32_t milliseconds) override;
  [[nodiscard]] ErrorCode processExitCode(ProcessHandle process, std::uint32_t& exitCode) override;
  // Access denied on a process that has already ended counts as success.
  [[nodiscard]] ErrorCode terminateProcess(ProcessHandle process, std::uint32_t exitCode) override;
  void closeProcess(ProcessHandle process) override;

  // Win32Lock.cpp
  [[nodiscard]] ErrorCode acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                             MachineLock& lock) override;
  // A lock of 0 is ignored; ReleaseMutex only works on the thread that acquired the lock.
  void releaseMachineLock(MachineLock lock) override;

  // Win32Library.cpp
  [[nodiscard]] ErrorCode loadLibrary(const std::wstring& path, LibraryHandle& library) override;
  void* getProcAddress(LibraryHandle library, const char* name) override;
  void freeLibrary(LibraryHandle library) override;
  [[nodiscard]] ErrorCode loadResourceLibrary(const std::wstring& path, LibraryHandle& library) override;
  [[nodiscard]] ErrorCode loadString(LibraryHandle library, std::uint32_t id, std::wstring& text) override;
  [[nodiscard]] ErrorCode findResource(LibraryHandle library, std::uint32_t type, std::uint32_t id,
                                       std::vector<std::uint8_t>& bytes) override;

  // Win32System.cpp
  std::uint32_t ansiCodePage() override;
  bool isValidCodePage(std::uint32_t codePage) override;
  // usedDefault stays false for UTF-7 and UTF-8, which take no "?" default; empty text succeeds
  // only for a valid code page.
  [[nodiscard]] ErrorCode wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                              std::string& bytes, bool* usedDefault) override;
  [[nodiscard]] ErrorCode multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                              std::wstring& text) override;
  LocalTime localTime() override;

  // Win32Network.cpp
  [[nodiscard]] ErrorCode addConnection(const std::wstring& remoteName, const std::wstring& user,
                                        const std::optional<std::wstring>& password,
                                        std::uint32_t flags) override;
  [[nodiscard]] ErrorCode cancelConnection(const std::wstring& name, std::uint32_t flags,
                                           bool force) override;
  [[nodiscard]] ErrorCode listConnections(std::vector<Connection>& connections) override;

private:
  // The open registry transaction (a KTM transaction handle), 0 when none is open.
  std::uintptr_t transaction_ = 0;
};

} // namespace zel::platform::win32
