/*
 * Puts a rule check in front of each fallible platform call. Each wrapper counts the call, records
 * it if recording is on, and then either returns the first due rule's error with its outputs set
 * as for a failure, or forwards the call to ProxyPlatform. Opened files and searches are wrapped
 * in FaultFile and FaultSearch, which share the same State through a shared_ptr, so their later
 * reads, writes and continuations are still checked. Successfully opened registry keys, processes
 * and libraries are remembered by handle, so later calls on a handle match a readable path. The
 * close calls erase those names.
 */
#include "platform/FaultPlatform.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/Wildcard.h"

namespace zel::platform {

struct FaultPlatform::State {
  // Each rule's match counter sits beside it, so the index that AddRule returns reaches both, and
  // ClearRules drops the counters along with the rules.
  struct ActiveRule {
    Rule rule;
    std::uint32_t matched = 0;
  };
  std::vector<ActiveRule> rules;
  // Per-operation totals, keyed by the exact operation name, counted whether or not any rule
  // matches.
  std::map<std::wstring, std::uint32_t> calls;
  bool recording = false;
  std::vector<Call> recorded;
  // Runs synchronously inside Check, before the failing wrapper sets its outputs and returns.
  std::function<void(const Call&)> onFire;

  // Every matching rule advances its counter, even after an earlier rule fired, so the Nth counts
  // do not depend on rule order; only the first due rule sets the result. Example: rule A (nthCall
  // 0) and rule B (nthCall 2) both match a path, so call 2 fails with A's error while B's counter
  // still reaches 2. A due rule whose error is 0 calls onFire but leaves the result at success, so
  // a later due rule can fire as well.
  ErrorCode Check(const wchar_t* operation, const std::wstring& argument) {
    ++calls[operation];
    if (recording) recorded.push_back({operation, argument});
    ErrorCode result = err::kSuccess;
    for (ActiveRule& active : rules) {
      const Rule& rule = active.rule;
      // Operation names are compared exactly and with case, and "*" is their only wildcard; the
      // argument goes through EqualsNoCase or wildcard::Matches instead.
      if (rule.operation != L"*" && rule.operation != operation) continue;
      const bool matches = rule.exact ? text::EqualsNoCase(rule.pathPattern, argument)
                                      : wildcard::Matches(rule.pathPattern, argument);
      if (!matches) continue;
      ++active.matched;
      // A rule with nthCall N fires once, on its Nth match, and stays silent after its counter
      // passes N.
      const bool due = rule.nthCall == 0 || active.matched == rule.nthCall;
      if (due && result == err::kSuccess) {
        result = rule.error;
        if (onFire) onFire({operation, argument});
      }
    }
    return result;
  }
};

namespace {

// A search whose continuation is one more call that can fail.
class FaultSearch : public FileSearch {
public:
  FaultSearch(std::shared_ptr<FaultPlatform::State> state, std::wstring pattern,
              std::unique_ptr<FileSearch> inner)
      : state_(std::move(state)), pattern_(std::move(pattern)), inner_(std::move(inner)) {}
  // Only continuations are checked here, since findFirst checked the first entry. A firing rule
  // returns before the inner search advances, so that entry is not consumed.
  ErrorCode Next(FindData& data) override {
    if (ErrorCode e = state_->Check(L"findNext", pattern_)) return e;
    return inner_->Next(data);
  }

private:
  std::shared_ptr<FaultPlatform::State> state_;
  std::wstring pattern_;
  std::unique_ptr<FileSearch> inner_;
};

// An open file whose reads, writes and seeks can fail.
class FaultFile : public OpenFile {
public:
  FaultFile(std::shared_ptr<FaultPlatform::State> state, std::wstring path, std::unique_ptr<OpenFile> inner)
      : state_(std::move(state)), path_(std::move(path)), inner_(std::move(inner)) {}
  ErrorCode Write(const void* data, std::size_t size) override {
    if (ErrorCode e = state_->Check(L"fileWrite", path_)) return e;
    return inner_->Write(data, size);
  }
  // ReadToEnd and ReadLast share the operation name fileRead, so one rule covers both forms of
  // read.
  ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) override {
    if (ErrorCode e = state_->Check(L"fileRead", path_)) return e;
    return inner_->ReadToEnd(out);
  }
  ErrorCode SeekToEnd() override {
    if (ErrorCode e = state_->Check(L"fileSeek", path_)) return e;
    return inner_->SeekToEnd();
  }
  ErrorCode ReadLast(std::size_t count, std::vector<std::uint8_t>& out) override {
    // On failure the output is emptied and the inner file is left unread.
    if (ErrorCode e = state_->Check(L"fileRead", path_)) {
      out.clear();
      return e;
    }
    return inner_->ReadLast(count, out);
  }

private:
  std::shared_ptr<FaultPlatform::State> state_;
  std::wstring path_;
  std::unique_ptr<OpenFile> inner_;
};

// What a profile read leaves in `buffer` when its file cannot be read: the default value for one
// key, an empty list otherwise. Returns the characters copied.
std::uint32_t UnreadProfile(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                            wchar_t* buffer, std::uint32_t size) {
  // A null or empty buffer is left untouched and 0 is returned.
  if (buffer == nullptr || size == 0) return 0;
  // Only the single-key form, with section, key and default all given, copies text; any other form
  // gives an empty list.
  std::wstring value = section && key && defaultValue ? std::wstring(defaultValue) : std::wstring();
  // Example: default "abc" with size 3 is cut to "ab", a null goes at [2] and 2 is returned.
  if (value.size() > size - 1) value.resize(size - 1);
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = L'\0';
  // Where the buffer has room, an empty result ends with a second null, as an empty list does.
  if (value.empty() && size > 1) buffer[1] = L'\0';
  return static_cast<std::uint32_t>(value.size());
}

} // namespace

FaultPlatform::FaultPlatform(Platform& inner) : ProxyPlatform(inner), state_(std::make_shared<State>()) {}
FaultPlatform::~FaultPlatform() = default;

std::size_t FaultPlatform::AddRule(Rule rule) {
  state_->rules.push_back({std::move(rule), 0});
  // The index is the rule's position in the vector, so after ClearRules new rules reuse indexes
  // from 0.
  return state_->rules.size() - 1;
}

void FaultPlatform::ClearRules() { state_->rules.clear(); }

std::uint32_t FaultPlatform::MatchedCalls(std::size_t rule) const {
  // An index past the end, such as one kept from before ClearRules, answers 0 instead of throwing.
  return rule < state_->rules.size() ? state_->rules[rule].matched : 0;
}

std::uint32_t FaultPlatform::Calls(const std::wstring& operation) const {
  auto it = state_->calls.find(operation);
  return it == state_->calls.end() ? 0 : it->second;
}

void FaultPlatform::SetOnFire(std::function<void(const Call&)> hook) { state_->onFire = std::move(hook); }

void FaultPlatform::SetRecording(bool on) { state_->recording = on; }

const std::vector<FaultPlatform::Call>& FaultPlatform::Recorded() const { return state_->recorded; }

FaultPlatform::Rule FaultPlatform::FailCall(const std::vector<Call>& calls, std::size_t index,
                                            ErrorCode error) {
  // calls.at throws std::out_of_range for an index past the end.
  const Call& call = calls.at(index);
  std::uint32_t nth = 0;
  // nth counts the calls up to and including index that have the same operation and a
  // case-insensitively equal argument, matching how the exact rule will compare. Example:
  // deleteFile "a", deleteFile "b", deleteFile "A" with index 2 give nth 2.
  for (std::size_t i = 0; i <= index; ++i) {
    if (calls[i].operation == call.operation && text::EqualsNoCase(calls[i].argument, call.argument)) ++nth;
  }
  return Rule{call.operation, call.argument, nth, error, true};
}

ErrorCode FaultPlatform::Check(const wchar_t* operation, const std::wstring& argument) {
  return state_->Check(operation, argument);
}

// --- files ---

ErrorCode FaultPlatform::findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                   FindData& first) {
  // A failed check leaves no search and an empty first entry, so the caller has nothing to
  // iterate.
  if (ErrorCode e = Check(L"findFirst", pattern)) {
    search.reset();
    first = FindData{};
    return e;
  }
  const ErrorCode rc = ProxyPlatform::findFirst(pattern, search, first);
  // Only a successful search with a live continuation is wrapped; its Next calls are then checked
  // as findNext under this pattern.
  if (rc == err::kSuccess && search)
    search = std::make_unique<FaultSearch>(state_, pattern, std::move(search));
  return rc;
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
  // The fixed free space is consulted only after the rule check, so a getDiskFreeSpace rule still
  // fails the call while SetFreeSpace is active.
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
  const ErrorCode rc = ProxyPlatform::openFile(path, mode, file);
  // Only a successful open that yields a file is wrapped, so the file's reads, writes and seeks
  // are later checked against this path.
  if (rc == err::kSuccess && file) file = std::make_unique<FaultFile>(state_, path, std::move(file));
  return rc;
}

// --- profiles ---

std::uint32_t FaultPlatform::getProfileString(const wchar_t* section, const wchar_t* key,
                                              const wchar_t* defaultValue, wchar_t* buffer,
                                              std::uint32_t size, const std::wstring& file,
                                              ErrorCode* lastError) {
  // The profile calls keep their Windows-style return values and report the rule's error only
  // through lastError, which may be null.
  if (ErrorCode e = Check(L"getProfileString", file)) {
    if (lastError) *lastError = e;
    return UnreadProfile(section, key, defaultValue, buffer, size);
  }
  return ProxyPlatform::getProfileString(section, key, defaultValue, buffer, size, file, lastError);
}

std::uint32_t FaultPlatform::getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                               const std::wstring& file, ErrorCode* lastError) {
  if (ErrorCode e = Check(L"getProfileSection", file)) {
    if (lastError) *lastError = e;
    return UnreadProfile(nullptr, nullptr, nullptr, buffer, size);
  }
  return ProxyPlatform::getProfileSection(section, buffer, size, file, lastError);
}

bool FaultPlatform::writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                       const std::wstring& file, ErrorCode* lastError) {
  if (ErrorCode e = Check(L"writeProfileString", file)) {
    if (lastError) *lastError = e;
    return false;
  }
  return ProxyPlatform::writeProfileString(section, key, value, file, lastError);
}

// --- processes and libraries ---

ErrorCode FaultPlatform::createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                                       ProcessHandle& process) {
  if (ErrorCode e = Check(L"createProcess", commandLine)) {
    process = kInvalidProcess;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::createProcess(commandLine, workingDirectory, process);
  // The command line is kept by handle so that waitForProcess, processExitCode and
  // terminateProcess can be matched by it; an unknown handle is matched as the empty string.
  if (rc == err::kSuccess) processes_[process] = commandLine;
  return rc;
}

ErrorCode FaultPlatform::shellExecute(const std::wstring& file, const std::wstring& parameters,
                                      const std::wstring& directory, ProcessHandle& process) {
  if (ErrorCode e = Check(L"shellExecute", file)) {
    process = kInvalidProcess;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::shellExecute(file, parameters, directory, process);
  // Later calls are matched as the file alone when there are no parameters, else as the file, a
  // space and the parameters.
  if (rc == err::kSuccess) processes_[process] = parameters.empty() ? file : file + L" " + parameters;
  return rc;
}

std::uint32_t FaultPlatform::waitForProcess(ProcessHandle process, std::uint32_t milliseconds) {
  auto it = processes_.find(process);
  // The ErrorCode converts to its number in the condition, so any nonzero rule error becomes
  // kWaitFailed.
  if (Check(L"waitForProcess", it == processes_.end() ? std::wstring() : it->second)) return kWaitFailed;
  return ProxyPlatform::waitForProcess(process, milliseconds);
}

ErrorCode FaultPlatform::processExitCode(ProcessHandle process, std::uint32_t& exitCode) {
  auto it = processes_.find(process);
  if (ErrorCode e = Check(L"processExitCode", it == processes_.end() ? std::wstring() : it->second)) return e;
  return ProxyPlatform::processExitCode(process, exitCode);
}

ErrorCode FaultPlatform::terminateProcess(ProcessHandle process, std::uint32_t exitCode) {
  auto it = processes_.find(process);
  if (ErrorCode e = Check(L"terminateProcess", it == processes_.end() ? std::wstring() : it->second))
    return e;
  return ProxyPlatform::terminateProcess(process, exitCode);
}

void FaultPlatform::closeProcess(ProcessHandle process) {
  // After this, calls on the handle find no name and are matched against the empty argument.
  processes_.erase(process);
  ProxyPlatform::closeProcess(process);
}

ErrorCode FaultPlatform::acquireMachineLock(const std::wstring& name, std::uint32_t milliseconds,
                                            MachineLock& lock) {
  if (ErrorCode e = Check(L"acquireMachineLock", name)) {
    lock = 0;
    return e;
  }
  return ProxyPlatform::acquireMachineLock(name, milliseconds, lock);
}

ErrorCode FaultPlatform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  if (ErrorCode e = Check(L"loadLibrary", path)) {
    library = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::loadLibrary(path, library);
  if (rc == err::kSuccess) libraries_[library] = path;
  return rc;
}

ErrorCode FaultPlatform::loadResourceLibrary(const std::wstring& path, LibraryHandle& library) {
  // The path goes into the same map as for loadLibrary, so getProcAddress matches resource
  // libraries by path too.
  if (ErrorCode e = Check(L"loadLibrary", path)) {
    library = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::loadResourceLibrary(path, library);
  if (rc == err::kSuccess) libraries_[library] = path;
  return rc;
}

void* FaultPlatform::getProcAddress(LibraryHandle library, const char* name) {
  auto it = libraries_.find(library);
  std::wstring argument = it == libraries_.end() ? std::wstring() : it->second;
  argument += L"!";
  // Each byte of the export name becomes the character of the same value, and a null name adds
  // nothing. Example: library C:\x\a.dll with export Init gives "C:\x\a.dll!Init", and an unknown
  // handle gives "!Init".
  for (const char* p = name; p && *p; ++p) argument += static_cast<wchar_t>(static_cast<unsigned char>(*p));
  if (Check(L"getProcAddress", argument)) return nullptr;
  return ProxyPlatform::getProcAddress(library, name);
}

void FaultPlatform::freeLibrary(LibraryHandle library) {
  libraries_.erase(library);
  ProxyPlatform::freeLibrary(library);
}

// --- conversions and network ---

ErrorCode FaultPlatform::addConnection(const std::wstring& remoteName, const std::wstring& user,
                                       const std::optional<std::wstring>& password, std::uint32_t flags) {
  if (ErrorCode e = Check(L"addConnection", remoteName)) return e;
  return ProxyPlatform::addConnection(remoteName, user, password, flags);
}

ErrorCode FaultPlatform::cancelConnection(const std::wstring& name, std::uint32_t flags, bool force) {
  if (ErrorCode e = Check(L"cancelConnection", name)) return e;
  return ProxyPlatform::cancelConnection(name, flags, force);
}

// --- registry: each failing call is matched by the full path of the key it touches, which the
// wrapper keeps for every handle it saw opened.

namespace {

// Only the five predefined roots have names; any other handle yields null, so KeyPath looks it up
// in the map.
const wchar_t* RootName(RegKey key) {
  switch (key) {
  case kHkeyClassesRoot: return L"HKCR";
  case kHkeyCurrentUser: return L"HKCU";
  case kHkeyLocalMachine: return L"HKLM";
  case kHkeyUsers: return L"HKU";
  case kHkeyCurrentConfig: return L"HKCC";
  default: return nullptr;
  }
}

// The separator is always added, so the default value (an empty name) is matched as the key's path
// with a trailing backslash.
std::wstring Joined(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

} // namespace

std::wstring FaultPlatform::KeyPath(RegKey key) const {
  if (const wchar_t* root = RootName(key)) return root;
  auto it = keys_.find(key);
  // A key not opened through this wrapper, or already closed, is named "?", so rules reach it only
  // through "?" or wildcards.
  return it == keys_.end() ? L"?" : it->second;
}

std::wstring FaultPlatform::SubKeyPath(RegKey parent, const std::wstring& subKey) const {
  std::wstring path = KeyPath(parent);
  // A subkey path written with a leading or trailing backslash names the same key.
  std::size_t start = 0, end = subKey.size();
  while (start < end && subKey[start] == L'\\') ++start;
  while (end > start && subKey[end - 1] == L'\\') --end;
  // Only leading and trailing backslashes are trimmed. Example: parent HKLM with subKey
  // "\Software\X\" gives "HKLM\Software\X", while a subKey of only backslashes leaves just the
  // parent's path.
  if (end > start) path += L"\\" + subKey.substr(start, end - start);
  return path;
}

ErrorCode FaultPlatform::regCreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                      RegKey& key, bool* created) {
  const std::wstring path = SubKeyPath(parent, subKey);
  // The path is built before the check, so a failed create is matched by the key it would have
  // made; on success the handle is remembered under that path for later value, enumeration and
  // delete calls.
  if (ErrorCode e = Check(L"regCreateKey", path)) {
    key = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::regCreateKey(parent, subKey, access, key, created);
  if (rc == err::kSuccess) keys_[key] = path;
  return rc;
}

ErrorCode FaultPlatform::regOpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                    RegKey& key) {
  const std::wstring path = SubKeyPath(parent, subKey);
  if (ErrorCode e = Check(L"regOpenKey", path)) {
    key = 0;
    return e;
  }
  const ErrorCode rc = ProxyPlatform::regOpenKey(parent, subKey, access, key);
  if (rc == err::kSuccess) keys_[key] = path;
  return rc;
}

ErrorCode FaultPlatform::regCloseKey(RegKey key) {
  // Once erased, later calls on this handle are matched under "?".
  keys_.erase(key);
  return ProxyPlatform::regCloseKey(key);
}

ErrorCode FaultPlatform::regQueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                       std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regQueryValue", Joined(KeyPath(key), name))) {
    data.clear();
    return e;
  }
  return ProxyPlatform::regQueryValue(key, name, type, data);
}

ErrorCode FaultPlatform::regSetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                     const std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regSetValue", Joined(KeyPath(key), name))) return e;
  return ProxyPlatform::regSetValue(key, name, type, data);
}

ErrorCode FaultPlatform::regEnumKey(RegKey key, std::uint32_t index, std::wstring& name) {
  // Enumeration is matched by the key path alone and the index plays no part, so nthCall picks the
  // Nth enumeration call on that key.
  if (ErrorCode e = Check(L"regEnumKey", KeyPath(key))) {
    name.clear();
    return e;
  }
  return ProxyPlatform::regEnumKey(key, index, name);
}

ErrorCode FaultPlatform::regEnumValue(RegKey key, std::uint32_t index, std::wstring& name,
                                      std::uint32_t& type, std::vector<std::uint8_t>& data) {
  if (ErrorCode e = Check(L"regEnumValue", KeyPath(key))) {
    name.clear();
    data.clear();
    return e;
  }
  return ProxyPlatform::regEnumValue(key, index, name, type, data);
}

ErrorCode FaultPlatform::regDeleteKey(RegKey key, const std::wstring& subKey) {
  // Deletes are matched by the removed subkey's path, not by the handle's own key.
  if (ErrorCode e = Check(L"regDeleteKey", SubKeyPath(key, subKey))) return e;
  return ProxyPlatform::regDeleteKey(key, subKey);
}

ErrorCode FaultPlatform::regDeleteTree(RegKey key, const std::wstring& subKey) {
  if (ErrorCode e = Check(L"regDeleteTree", SubKeyPath(key, subKey))) return e;
  return ProxyPlatform::regDeleteTree(key, subKey);
}

ErrorCode FaultPlatform::regDeleteValue(RegKey key, const std::wstring& name) {
  if (ErrorCode e = Check(L"regDeleteValue", Joined(KeyPath(key), name))) return e;
  return ProxyPlatform::regDeleteValue(key, name);
}

ErrorCode FaultPlatform::regBeginTransaction() {
  if (ErrorCode e = Check(L"regBeginTransaction", L"")) return e;
  return ProxyPlatform::regBeginTransaction();
}

// A failed end leaves the transaction as the inner platform has it: a commit that fails does not
// reach it, so its changes are rolled back there to keep the registry as before the import.
ErrorCode FaultPlatform::regEndTransaction(bool commit) {
  if (ErrorCode e = Check(L"regEndTransaction", L"")) {
    (void)ProxyPlatform::regEndTransaction(false);
    return e;
  }
  return ProxyPlatform::regEndTransaction(commit);
}

ErrorCode FaultPlatform::listConnections(std::vector<Connection>& connections) {
  if (ErrorCode e = Check(L"listConnections", L"")) {
    connections.clear();
    return e;
  }
  return ProxyPlatform::listConnections(connections);
}

ErrorCode FaultPlatform::wideCharToMultiByte(std::uint32_t codePage, std::wstring_view text,
                                             std::string& bytes, bool* usedDefault) {
  // The text is copied into a wstring only for matching; the inner call still receives the
  // original view.
  if (ErrorCode e = Check(L"wideCharToMultiByte", std::wstring(text))) {
    bytes.clear();
    return e;
  }
  return ProxyPlatform::wideCharToMultiByte(codePage, text, bytes, usedDefault);
}

ErrorCode FaultPlatform::multiByteToWideChar(std::uint32_t codePage, std::string_view bytes,
                                             std::wstring& text) {
  std::wstring asText;
  // Widening each byte on its own, whatever the code page, lets a pattern target raw byte
  // sequences.
  for (char b : bytes) asText += static_cast<wchar_t>(static_cast<unsigned char>(b));
  if (ErrorCode e = Check(L"multiByteToWideChar", asText)) {
    text.clear();
    return e;
  }
  return ProxyPlatform::multiByteToWideChar(codePage, bytes, text);
}

} // namespace zel::platform
