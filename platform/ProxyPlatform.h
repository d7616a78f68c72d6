#pragma once
// A Platform that forwards every call to another one. Tests derive from it and override the one
// call they want to change (a copy that fails, a fixed clock), leaving the rest real.
#include "platform/Platform.h"

namespace zel::platform {

class ProxyPlatform : public Platform {
public:
  explicit ProxyPlatform(Platform& inner) : inner_(inner) {}
  // A copy would forward to the original's inner platform; and without this, a proxy built on
  // itself, ProxyPlatform(*this), would pick the copy and read its own unset reference.
  ProxyPlatform(const ProxyPlatform&) = delete;
  ProxyPlatform& operator=(const ProxyPlatform&) = delete;
  Platform& inner() { return inner_; }

  [[nodiscard]] ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                    FindData& first) override {
    return inner_.findFirst(pattern, search, first);
  }
  [[nodiscard]] ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                                   bool failIfExists) override {
    return inner_.copyFile(source, destination, failIfExists);
  }
  [[nodiscard]] ErrorCode deleteFile(const std::wstring& path) override { return inner_.deleteFile(path); }
  [[nodiscard]] ErrorCode createDirectory(const std::wstring& path) override {
    return inner_.createDirectory(path);
  }
  [[nodiscard]] ErrorCode removeDirectory(const std::wstring& path) override {
    return inner_.removeDirectory(path);
  }
  [[nodiscard]] ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) override {
    return inner_.getFileAttributes(path, attributes);
  }
  [[nodiscard]] ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override {
    return inner_.getDiskFreeSpace(path, freeBytes);
  }
  std::wstring systemDirectory() override { return inner_.systemDirectory(); }
  std::wstring windowsDirectory() override { return inner_.windowsDirectory(); }
  std::wstring tempPath() override { return inner_.tempPath(); }
  std::wstring currentDirectory() override { return inner_.currentDirectory(); }
  [[nodiscard]] ErrorCode openFile(const std::wstring& path, FileMode mode,
                                   std::unique_ptr<OpenFile>& file) override {
    return inner_.openFile(path, mode, file);
  }
  std::uint32_t getProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                 ErrorCode* lastError) override {
    return inner_.getProfileString(section, key, defaultValue, buffer, size, file, lastError);
  }
  std::uint32_t getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  const std::wstring& file, ErrorCode* lastError) override {
    return inner_.getProfileSection(section, buffer, size, file, lastError);
  }
  bool writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                          const std::wstring& file, ErrorCode* lastError) override {
    return inner_.writeProfileString(section, key, value, file, lastError);
  }
  [[nodiscard]] ErrorCode regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                       RegKey& key, bool* created) override {
    return inner_.regCreateKey(parent, subKey, access, key, created);
  }
  [[nodiscard]] ErrorCode regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                     RegKey& key) override {
    return inner_.regOpenKey(parent, subKey, access, key);
  }
  [[nodiscard]] ErrorCode regCloseKey(RegKey key) override { return inner_.regCloseKey(key); }
  [[nodiscard]] ErrorCode regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                        std::vector<std::uint8_t>& data) override {
    return inner_.regQueryValue(key, name, type, data);
  }
  [[nodiscard]] ErrorCode regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) override {
    return inner_.regSetValue(key, name, type, data);
  }
  [[nodiscard]] ErrorCode regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) override {
    return inner_.regEnumKey(key, index, name);
  }
  [[nodiscard]] ErrorCode regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                       std::uint32_t& type, std::vector<std::uint8_t>& data) override {
    return inner_.regEnumValue(key, index, name, type, data);
  }
  [[nodiscard]] ErrorCode regDeleteKey(RegKey key, const std::wstring& subKey) override {
    return inner_.regDeleteKey(key, subKey);
  }
  [[nodiscard]] ErrorCode regDeleteTree(RegKey key, const std::wstring& subKey) override {
    return inner_.regDeleteTree(key, subKey);
  }
  [[nodiscard]] ErrorCode regDeleteValue(RegKey key, const std::wstring& name) override {
    return inner_.regDeleteValue(key, name);
  }
  [[nodiscard]] ErrorCode regBeginTransaction() override { return inner_.regBeginTransaction(); }
  [[nodiscard]] ErrorCode regEndTransaction(bool commit) override { return inner_.regEndTransaction(commit); }
  std::wstring commandLine() override { return inner_.commandLine(); }
  [[nodiscard]] ErrorCode createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                        ProcessHandle& process) override {
    return inner_.createProcess(commandLine, workingDirectory, process);
  }
  [[nodiscard]] ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                                       const std::wstring& directory, ProcessHandle& process) override {
    return inner_.shellExecute(file, parameters, directory, process);
  }
  std::uint32_t waitForProcess(ProcessHandle process, std::uint32_t milliseconds) override {
    return inner_.waitForProcess(process, milliseconds);
  }
  [[nodiscard]] ErrorCode processExitCode(ProcessHandle process, std::uint32_t& exitCode) override {
    return inner_.processExitCode(process, exitCode);
  }
  [[nodiscard]] ErrorCode terminateProcess(ProcessHandle process, std::uint32_t exitCode) override {
    return inner_.terminateProcess(process, exitCode);
  }
  void closeProcess(ProcessHandle process) override { inner_.closeProcess(process); }
  [[nodiscard]] ErrorCode acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                             MachineLock& lock) override {
    return inner_.acquireMachineLock(name, milliseconds, lock);
  }
  void releaseMachineLock(MachineLock lock) override { inner_.releaseMachineLock(lock); }
  [[nodiscard]] ErrorCode loadLibrary(const std::wstring& path, LibraryHandle& library) override {
    return inner_.loadLibrary(path, library);
  }
  void* getProcAddress(LibraryHandle library, const char* name) override {
    return inner_.getProcAddress(library, name);
  }
  void freeLibrary(LibraryHandle library) override { inner_.freeLibrary(library); }
  [[nodiscard]] ErrorCode loadResourceLibrary(const std::wstring& path, LibraryHandle& library) override {
    return inner_.loadResourceLibrary(path, library);
  }
  [[nodiscard]] ErrorCode loadString(LibraryHandle library, std::uint32_t id, std::wstring& text) override {
    return inner_.loadString(library, id, text);
  }
  [[nodiscard]] ErrorCode findResource(LibraryHandle library, std::uint32_t type, std::uint32_t id,
                                       std::vector<std::uint8_t>& bytes) override {
    return inner_.findResource(library, type, id, bytes);
  }
  std::uint32_t ansiCodePage() override { return inner_.ansiCodePage(); }
  bool isValidCodePage(std::uint32_t codePage) override { return inner_.isValidCodePage(codePage); }
  [[nodiscard]] ErrorCode wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                              std::string& bytes, bool* usedDefault) override {
    return inner_.wideCharToMultiByte(codePage, text, bytes, usedDefault);
  }
  [[nodiscard]] ErrorCode multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                              std::wstring& text) override {
    return inner_.multiByteToWideChar(codePage, bytes, text);
  }
  LocalTime localTime() override { return inner_.localTime(); }

  [[nodiscard]] ErrorCode addConnection(const std::wstring& remoteName, const std::wstring& user,
                                        const std::optional<std::wstring>& password,
                                        std::uint32_t flags) override {
    return inner_.addConnection(remoteName, user, password, flags);
  }
  [[nodiscard]] ErrorCode cancelConnection(const std::wstring& name, std::uint32_t flags,
                                           bool force) override {
    return inner_.cancelConnection(name, flags, force);
  }
  [[nodiscard]] ErrorCode listConnections(std::vector<Connection>& connections) override {
    return inner_.listConnections(connections);
  }

private:
  Platform& inner_;
};

} // namespace zel::platform
