#pragma once
// A pass-through Platform that makes chosen calls fail, for fault tests:
//
//   FaultPlatform faults(Sys());
//   faults.AddRule({L"copyFile", L"C:\\Program Files\\*", 2, 112}); // the 2nd matching copy: disk full
//   faults.SetFreeSpace(1000);
//   PlatformOverride use(faults);
//
// A rule names an operation (the method name, "*" for every operation listed below), a DOS
// wildcard pattern matched without regard to case against the call's first path argument (for
// createProcess: the whole command line), which matching call fails (0: every one; N: only the
// Nth) and the error code that call returns without reaching the inner platform. Rules are tried
// in the order they were added; every rule whose operation and pattern match counts the call, the
// first one due fires.
//
// Operations with a path: findFirst, copyFile, deleteFile, createDirectory, removeDirectory,
// getFileAttributes, getDiskFreeSpace, openFile, createProcess, shellExecute, loadLibrary.
// The network calls addConnection and cancelConnection match the pattern against the remote name.
// The conversions match the pattern against the text: wideCharToMultiByte the wide text,
// multiByteToWideChar the bytes with each byte taken as the character of the same value.
// Every other call passes through unchanged.
#include <cstdint>
#include <map>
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
  };

  explicit FaultPlatform(Platform& inner) : ProxyPlatform(inner) {}

  // Adds a rule; the result identifies it for MatchedCalls.
  std::size_t AddRule(Rule rule);
  void ClearRules();
  // How many calls matched rule `rule` so far (fired or not).
  std::uint32_t MatchedCalls(std::size_t rule) const;
  // How many calls operation `operation` received so far (failed or passed through).
  std::uint32_t Calls(const std::wstring& operation) const;

  // Makes getDiskFreeSpace answer `bytes` for every path without asking the inner platform;
  // nullopt restores the real answer.
  void SetFreeSpace(std::optional<std::uint64_t> bytes) { freeSpace_ = bytes; }

  [[nodiscard]] ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                      FindData& first) override;
  [[nodiscard]] ErrorCode copyFile(const std::wstring& source, const std::wstring& destination,
                     bool failIfExists) override;
  [[nodiscard]] ErrorCode deleteFile(const std::wstring& path) override;
  [[nodiscard]] ErrorCode createDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode removeDirectory(const std::wstring& path) override;
  [[nodiscard]] ErrorCode getFileAttributes(const std::wstring& path, std::uint32_t& attributes) override;
  [[nodiscard]] ErrorCode getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) override;
  [[nodiscard]] ErrorCode openFile(const std::wstring& path, FileMode mode, std::unique_ptr<OpenFile>& file) override;
  [[nodiscard]] ErrorCode createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                          ProcessHandle& process) override;
  [[nodiscard]] ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                         const std::wstring& directory, ProcessHandle& process) override;
  [[nodiscard]] ErrorCode loadLibrary(const std::wstring& path, LibraryHandle& library) override;
  // The pattern of a registry write is matched against the value name.
  [[nodiscard]] ErrorCode regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                      const std::vector<std::uint8_t>& data) override;
  [[nodiscard]] ErrorCode wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text, std::string& bytes,
                                bool* usedDefault) override;
  [[nodiscard]] ErrorCode multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                std::wstring& text) override;
  [[nodiscard]] ErrorCode addConnection(const std::wstring& remoteName, const std::wstring& user,
                                        const std::optional<std::wstring>& password, std::uint32_t flags) override;
  [[nodiscard]] ErrorCode cancelConnection(const std::wstring& name, std::uint32_t flags, bool force) override;

private:
  struct ActiveRule {
    Rule rule;
    std::uint32_t matched = 0;
  };

  // Counts the call and returns the error of the first rule due, or 0 to pass it through.
  [[nodiscard]] ErrorCode Check(const wchar_t* operation, const std::wstring& path);

  std::vector<ActiveRule> rules_;
  std::map<std::wstring, std::uint32_t> calls_;
  std::optional<std::uint64_t> freeSpace_;
};

} // namespace zel::platform
