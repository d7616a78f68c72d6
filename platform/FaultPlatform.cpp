#include "platform/FaultPlatform.h"

#include "platform/Wildcard.h"

namespace zel::platform {

std::size_t FaultPlatform::AddRule(Rule rule) {
  rules_.push_back({std::move(rule), 0});
  return rules_.size() - 1;
}

void FaultPlatform::ClearRules() { rules_.clear(); }

std::uint32_t FaultPlatform::MatchedCalls(std::size_t rule) const {
  return rule < rules_.size() ? rules_[rule].matched : 0;
}

std::uint32_t FaultPlatform::Calls(const std::wstring& operation) const {
  auto it = calls_.find(operation);
  return it == calls_.end() ? 0 : it->second;
}

ErrorCode FaultPlatform::Check(const wchar_t* operation, const std::wstring& path) {
  ++calls_[operation];
  ErrorCode result = err::kSuccess;
  for (ActiveRule& active : rules_) {
    const Rule& rule = active.rule;
    if (rule.operation != L"*" && rule.operation != operation) continue;
    if (!wildcard::Matches(rule.pathPattern, path)) continue;
    ++active.matched;
    const bool due = rule.nthCall == 0 || active.matched == rule.nthCall;
    if (due && result == err::kSuccess) result = rule.error;
  }
  return result;
}

ErrorCode FaultPlatform::findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                   FindData& first) {
  if (ErrorCode e = Check(L"findFirst", pattern)) {
    search.reset();
    first = FindData{};
    return e;
  }
  return ProxyPlatform::findFirst(pattern, search, first);
}

ErrorCode FaultPlatform::copyFile(const std::wstring& source, const std::wstring& destination,
                                  bool failIfExists) {
  if (ErrorCode e = Check(L"copyFile", source)) return e;
  return ProxyPlatform::copyFile(source, destination, failIfExists);
}

ErrorCode FaultPlatform::deleteFile(const std::wstring& path) {
  if (ErrorCode e = Check(L"deleteFile", path)) return e;
  return ProxyPlatform::deleteFile(path);
}

ErrorCode FaultPlatform::createDirectory(const std::wstring& path) {
  if (ErrorCode e = Check(L"createDirectory", path)) return e;
  return ProxyPlatform::createDirectory(path);
}

ErrorCode FaultPlatform::removeDirectory(const std::wstring& path) {
  if (ErrorCode e = Check(L"removeDirectory", path)) return e;
  return ProxyPlatform::removeDirectory(path);
}

ErrorCode FaultPlatform::getFileAttributes(const std::wstring& path, std::uint32_t& attributes) {
  if (ErrorCode e = Check(L"getFileAttributes", path)) {
    attributes = kInvalidAttributes;
    return e;
  }
  return ProxyPlatform::getFileAttributes(path, attributes);
}

ErrorCode FaultPlatform::getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) {
  if (ErrorCode e = Check(L"getDiskFreeSpace", path)) {
    freeBytes = 0;
    return e;
  }
  if (freeSpace_) {
    freeBytes = *freeSpace_;
    return err::kSuccess;
  }
  return ProxyPlatform::getDiskFreeSpace(path, freeBytes);
}

ErrorCode FaultPlatform::openFile(const std::wstring& path, FileMode mode, std::unique_ptr<OpenFile>& file) {
  if (ErrorCode e = Check(L"openFile", path)) {
    file.reset();
    return e;
  }
  return ProxyPlatform::openFile(path, mode, file);
}

ErrorCode FaultPlatform::createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                       ProcessHandle& process) {
  if (ErrorCode e = Check(L"createProcess", commandLine)) {
    process = kInvalidProcess;
    return e;
  }
  return ProxyPlatform::createProcess(commandLine, workingDirectory, process);
}

ErrorCode FaultPlatform::shellExecute(const std::wstring& file, const std::wstring& parameters,
                                      const std::wstring& directory, ProcessHandle& process) {
  if (ErrorCode e = Check(L"shellExecute", file)) {
    process = kInvalidProcess;
    return e;
  }
  return ProxyPlatform::shellExecute(file, parameters, directory, process);
}

ErrorCode FaultPlatform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  if (ErrorCode e = Check(L"loadLibrary", path)) {
    library = 0;
    return e;
  }
  return ProxyPlatform::loadLibrary(path, library);
}

ErrorCode FaultPlatform::addConnection(const std::wstring& remoteName, const std::wstring& user,
                                       const std::optional<std::wstring>& password, std::uint32_t flags) {
  if (ErrorCode e = Check(L"addConnection", remoteName)) return e;
  return ProxyPlatform::addConnection(remoteName, user, password, flags);
}

ErrorCode FaultPlatform::cancelConnection(const std::wstring& name, std::uint32_t flags, bool force) {
  if (ErrorCode e = Check(L"cancelConnection", name)) return e;
  return ProxyPlatform::cancelConnection(name, flags, force);
}

ErrorCode FaultPlatform::wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                             std::string& bytes, bool* usedDefault) {
  if (ErrorCode e = Check(L"wideCharToMultiByte", std::wstring(text))) {
    bytes.clear();
    return e;
  }
  return ProxyPlatform::wideCharToMultiByte(codePage, text, bytes, usedDefault);
}

ErrorCode FaultPlatform::multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                             std::wstring& text) {
  std::wstring asText;
  for (char b : bytes) asText += static_cast<wchar_t>(static_cast<unsigned char>(b));
  if (ErrorCode e = Check(L"multiByteToWideChar", asText)) {
    text.clear();
    return e;
  }
  return ProxyPlatform::multiByteToWideChar(codePage, bytes, text);
}

ErrorCode FaultPlatform::regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regSetValue", name)) return e;
  return ProxyPlatform::regSetValue(key, name, type, data);
}

} // namespace zel::platform
