#pragma once
// The fault sweep: a path (install, uninstall, ...) runs once on a fresh copy of its prepared
// machine with the counting mode on, which records every platform call it makes; then it runs once
// more per recorded call, on a fresh copy each time, with exactly that call failing with an error
// Windows gives for that kind of call. After every run:
//   - the run ended (a crash or a hang fails the whole test binary);
//   - every plug-in whose record says "Installed" 1 has every file its kept list names;
//   - the log gained a line naming what failed (its name or its error code), unless the path is
//     documented to ignore that failure (the path's silent rules).
// A path with more calls than the sweep's limit is sampled: every call whose index is a multiple
// of the stride, and the first call of each operation, always the same ones for the same calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FaultPlatform.h"
#include "platform/Wildcard.h"
#include "plugin/CatalogueKeys.h"
#include "tests/faults/SweepMachine.h"

namespace faults_test {

using Call = pf::FaultPlatform::Call;

// A failure the path is documented to ignore: no log line is asked of it.
struct SilentRule {
  const wchar_t* operation; // "*" for every operation
  const wchar_t* pattern;   // DOS wildcards against the call's argument
  const char* why;
};

struct SweepPath {
  std::string name;
  fs::path machine;          // the prepared machine each run copies
  std::function<void()> run; // the path, run with the fault platform current
  std::vector<SilentRule> silent;
};

// The error a call of `operation` fails with: one Windows really gives for that kind of call.
inline pf::ErrorCode PlausibleError(const std::wstring& operation) {
  static const std::map<std::wstring, pf::ErrorCode> kErrors = {
      {L"copyFile", pf::err::kDiskFull},
      {L"deleteFile", pf::err::kSharingViolation},
      {L"createDirectory", pf::err::kAccessDenied},
      {L"removeDirectory", pf::err::kSharingViolation},
      {L"findFirst", pf::err::kAccessDenied},
      {L"findNext", pf::err::kGenFailure},
      {L"getFileAttributes", pf::err::kAccessDenied},
      {L"getDiskFreeSpace", pf::err::kGenFailure},
      {L"openFile", pf::err::kSharingViolation},
      {L"fileRead", pf::err::kReadFault},
      {L"fileWrite", pf::err::kDiskFull},
      {L"fileSeek", pf::err::kGenFailure},
      {L"getProfileString", pf::err::kSharingViolation},
      {L"getProfileSection", pf::err::kSharingViolation},
      {L"writeProfileString", pf::err::kAccessDenied},
      {L"regCreateKey", pf::err::kAccessDenied},
      {L"regOpenKey", pf::err::kAccessDenied},
      {L"regQueryValue", pf::err::kAccessDenied},
      {L"regSetValue", pf::err::kAccessDenied},
      {L"regEnumKey", pf::err::kRegistryIoFailed},
      {L"regEnumValue", pf::err::kRegistryIoFailed},
      {L"regDeleteKey", pf::err::kAccessDenied},
      {L"regDeleteTree", pf::err::kAccessDenied},
      {L"regDeleteValue", pf::err::kAccessDenied},
      {L"createProcess", pf::err::kFileNotFound},
      {L"shellExecute", pf::err::kFileNotFound},
      {L"waitForProcess", pf::err::kInvalidHandle},
      {L"processExitCode", pf::err::kInvalidHandle},
      {L"loadLibrary", pf::err::kModNotFound},
      {L"getProcAddress", pf::err::kProcNotFound},
      {L"addConnection", pf::err::kBadNetPath},
      {L"cancelConnection", pf::err::kNotConnected},
      {L"listConnections", pf::err::kNoNetwork},
      {L"wideCharToMultiByte", pf::err::kNotEnoughMemory},
      {L"multiByteToWideChar", pf::err::kNotEnoughMemory},
  };
  auto it = kErrors.find(operation);
  return it == kErrors.end() ? pf::err::kGenFailure : it->second;
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The words a log line may name a failed call by: the last component of its argument that is not
// a wildcard (a file, a key or value, a program), the export of getProcAddress, and the error
// code in the forms the log writes it.
inline std::vector<std::string> NamesOf(const Call& call, pf::ErrorCode error) {
  std::vector<std::string> names;
  std::wstring argument = call.argument;
  if (call.operation == L"createProcess" || call.operation == L"waitForProcess" ||
      call.operation == L"processExitCode") {
    // A program is named by its file or by the file it was given (REGEDIT by the registry file):
    // the last component of every token but the last; the last token goes on below.
    std::wstring token;
    std::vector<std::wstring> tokens;
    bool quoted = false;
    for (wchar_t c : argument) {
      if (c == L'"')
        quoted = !quoted;
      else if (c == L' ' && !quoted) {
        if (!token.empty()) tokens.push_back(token);
        token.clear();
      } else
        token += c;
    }
    if (!token.empty()) tokens.push_back(token);
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      const std::wstring name = tokens[i].substr(tokens[i].rfind(L'\\') + 1);
      if (name.size() > 2) names.push_back(Lower(zel::text::ToUtf8(name)));
    }
    argument = tokens.empty() ? std::wstring() : tokens.back();
  }
  if (const std::size_t bang = argument.rfind(L'!');
      call.operation == L"getProcAddress" && bang != std::wstring::npos)
    names.push_back(Lower(zel::text::ToUtf8(argument.substr(bang + 1))));
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start <= argument.size()) {
    std::size_t end = argument.find(L'\\', start);
    if (end == std::wstring::npos) end = argument.size();
    parts.push_back(argument.substr(start, end - start));
    start = end + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty() || pf::wildcard::HasWildcard(*it)) continue;
    names.push_back(Lower(zel::text::ToUtf8(*it)));
    break;
  }
  const std::string code = std::to_string(error);
  for (const char* form : {"rc= ", "rc=", "rc ", "error ", "code ", "errorcode: ", "code: ", "error code "})
    names.push_back(form + code);
  return names;
}

// Whether a line of `after` that `before` does not hold names the failed call.
inline bool LoggedFailure(const std::vector<std::string>& before, const std::vector<std::string>& after,
                          const Call& call, pf::ErrorCode error) {
  const std::set<std::string> old(before.begin(), before.end());
  const std::vector<std::string> names = NamesOf(call, error);
  for (const std::string& line : after) {
    if (old.count(line)) continue;
    const std::string lower = Lower(line);
    for (const std::string& name : names) {
      if (lower.find(name) != std::string::npos) return true;
    }
  }
  return false;
}

// --- the machine afterwards ---

inline std::wstring ReadString(pf::Platform& sys, pf::RegKey key, const std::wstring& name) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (sys.regQueryValue(key, name, type, data) != 0) return {};
  std::wstring text;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const wchar_t c = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

inline std::uint32_t ReadDword(pf::Platform& sys, pf::RegKey key, const std::wstring& name) {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  if (sys.regQueryValue(key, name, type, data) != 0 || data.size() < 4) return 0;
  return data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<std::uint32_t>(data[3]) << 24);
}

// The identifiers whose record says "Installed" 1, with their recorded install paths.
inline std::map<std::wstring, std::wstring> InstalledRecords(pf::Platform& sys) {
  std::map<std::wstring, std::wstring> installed;
  pf::RegKey root = 0;
  if (sys.regOpenKey(pf::kHkeyLocalMachine, CinReg::kPluginRoot, pf::kKeyRead, root) != 0) return installed;
  std::wstring name;
  for (std::uint32_t i = 0; sys.regEnumKey(root, i, name) == 0; ++i) {
    pf::RegKey plugin = 0;
    if (sys.regOpenKey(root, name, pf::kKeyRead, plugin) != 0) continue;
    if (ReadDword(sys, plugin, L"Installed") == 1) installed[name] = ReadString(sys, plugin, L"InstallPath");
    (void)sys.regCloseKey(plugin);
  }
  (void)sys.regCloseKey(root);
  return installed;
}

inline std::vector<std::wstring> LanguageDirectories(const std::vector<std::wstring>& languages,
                                                     const std::wstring& id) {
  std::vector<std::wstring> directories;
  for (const std::wstring& language : languages)
    directories.push_back(kInstallPath + L"\\" + language + L"\\" + id);
  return directories;
}

// What is wrong with the plug-ins recorded as installed: a kept file list that is missing, or a
// file it names that is not at its place. Help, Java and Eclipse files are left out: the install
// only logs their failures and counts the plug-in installed without them.
inline std::vector<std::string> InstalledWithoutFiles(Session& session) {
  std::vector<std::string> problems;
  pf::Platform& sys = session.Posix();
  const std::wstring systemDir = sys.systemDirectory();
  const std::wstring sharedDir = kInstallPath + L"\\Shared";
  for (const auto& [id, directory] : InstalledRecords(sys)) {
    const std::string who = zel::text::ToUtf8(id);
    const std::wstring kept = directory + L"\\PLUGIN.INI";
    std::vector<wchar_t> buffer(65536);
    const std::uint32_t length =
        sys.getProfileSection(id.c_str(), buffer.data(), static_cast<std::uint32_t>(buffer.size()), kept);
    if (length == 0) {
      problems.push_back(who + " is recorded installed without a kept file list " + zel::text::ToUtf8(kept));
      continue;
    }
    std::map<std::wstring, std::wstring> entries;
    for (const wchar_t* p = buffer.data(); *p; p += std::wcslen(p) + 1) {
      const std::wstring line = p;
      const std::size_t eq = line.find(L'=');
      if (eq != std::wstring::npos) entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::vector<std::wstring> languages;
    for (std::size_t start = 0; start <= entries[L"MRIDirectory"].size();) {
      const std::wstring& list = entries[L"MRIDirectory"];
      std::size_t end = list.find(L',', start);
      if (end == std::wstring::npos) end = list.size();
      if (end > start) languages.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    // Each set as the tool reads it back: its entries up to the first missing number.
    const std::pair<const wchar_t*, std::vector<std::wstring>> sets[] = {
        {L"BaseFiles", {directory}},
        {L"RegistryFiles", {directory}},
        {L"ServiceBaseFiles", {directory}},
        {L"ServiceRegistryFiles", {directory}},
        {L"SystemFiles", {systemDir}},
        {L"CoreFiles", {systemDir}},
        {L"ServiceSystemFiles", {systemDir}},
        {L"ServiceCoreFiles", {systemDir}},
        {L"SharedFiles", {sharedDir}},
        {L"ServiceSharedFiles", {sharedDir}},
        {L"MRIFiles", LanguageDirectories(languages, id)},
    };
    for (const auto& [set, places] : sets) {
      for (int n = 1;; ++n) {
        auto it = entries.find(zel::plugin::NumberedKey(set, n));
        if (it == entries.end() || it->second.empty()) break;
        for (const std::wstring& place : places) {
          if (!session.Exists(place + L"\\" + it->second))
            problems.push_back(who + " is recorded installed without " +
                               zel::text::ToUtf8(place + L"\\" + it->second));
        }
      }
    }
  }
  return problems;
}

// --- the sweep ---

inline constexpr std::size_t kLimit = 60;
inline constexpr std::size_t kSanitizerLimit = 20;

struct SweepReport {
  std::size_t points = 0; // calls the clean run made: the path's injection points
  std::size_t swept = 0;  // runs with one of them failing
  std::size_t logged = 0; // runs whose log named the failure
  std::size_t silent = 0; // runs whose failure the path ignores by design
  std::size_t missed = 0; // runs that never reached the failing call (the path took another way)
  std::map<std::wstring, std::size_t> byOperation; // injection points per operation
  std::map<std::wstring, std::size_t> silentByOperation;
  std::vector<std::string> failures;
};

// The sweep's limit of runs per path: ZELINPLG_SWEEP_LIMIT when set (0: no limit, every call), else
// a limit that keeps the sweeps within a few minutes; sanitizer builds run fewer.
inline constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// `limit` unless ZELINPLG_SWEEP_LIMIT is set.
inline std::size_t SweepLimit(std::size_t limit) {
  if (const char* set = std::getenv("ZELINPLG_SWEEP_LIMIT"); set && *set) {
    const std::size_t value = std::strtoul(set, nullptr, 10);
    return value == 0 ? static_cast<std::size_t>(-1) : value;
  }
  return limit;
}
inline std::size_t SweepLimit() { return SweepLimit(kSanitized ? kSanitizerLimit : kLimit); }

// The indices a sweep of `calls` runs: all of them up to `limit`, else every stride-th one and the
// first of each operation.
inline std::vector<std::size_t> SweepIndices(const std::vector<Call>& calls, std::size_t limit) {
  std::vector<std::size_t> indices;
  const std::size_t stride = calls.size() <= limit ? 1 : (calls.size() + limit - 1) / limit;
  std::set<std::wstring> seen;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const bool first = seen.insert(calls[i].operation).second;
    if (i % stride == 0 || first) indices.push_back(i);
  }
  return indices;
}

inline bool IsSilent(const SweepPath& path, const Call& call) {
  return std::any_of(path.silent.begin(), path.silent.end(), [&](const SilentRule& rule) {
    return (std::wstring(rule.operation) == L"*" || rule.operation == call.operation) &&
           pf::wildcard::Matches(rule.pattern, call.argument);
  });
}

inline std::string Describe(const Call& call, pf::ErrorCode error) {
  return zel::text::ToUtf8(call.operation) + "(" + zel::text::ToUtf8(call.argument) + ") failing with " +
         std::to_string(error);
}

// Runs `path` with `rule` (none: the counting run); the calls it made, its log and the state
// problems afterwards.
struct RunResult {
  std::vector<Call> calls;
  std::vector<std::string> log;
  std::vector<std::string> problems;
  bool fired = false;
};

inline RunResult RunOnce(const SweepPath& path, const pf::FaultPlatform::Rule* rule) {
  RunResult result;
  Session session(path.machine);
  if (!session.Ready()) {
    result.problems.push_back("the machine could not be copied or its resources loaded");
    return result;
  }
  {
    pf::FaultPlatform faults(session.Posix());
    std::size_t index = 0;
    if (rule)
      index = faults.AddRule(*rule);
    else
      faults.SetRecording(true);
    {
      pf::PlatformOverride use(faults);
      path.run();
    }
    result.calls = faults.Recorded();
    result.fired = rule && faults.MatchedCalls(index) >= rule->nthCall;
  }
  result.log = session.LogMessages();
  result.problems = InstalledWithoutFiles(session);
  return result;
}

inline std::string Summary(const std::string& name, const SweepReport& report) {
  std::ostringstream out;
  out << "fault sweep " << name << ": " << report.points << " injection points, " << report.swept
      << " swept, " << report.logged << " logged, " << report.silent << " silent, " << report.missed
      << " not reached\n  points:";
  for (const auto& [operation, count] : report.byOperation)
    out << " " << zel::text::ToUtf8(operation) << " " << count;
  out << "\n  silent:";
  for (const auto& [operation, count] : report.silentByOperation)
    out << " " << zel::text::ToUtf8(operation) << " " << count;
  return out.str();
}

inline SweepReport Sweep(const SweepPath& path) {
  SweepReport report;
  const RunResult clean = RunOnce(path, nullptr);
  report.failures = clean.problems;
  report.points = clean.calls.size();
  for (const Call& call : clean.calls) ++report.byOperation[call.operation];
  for (std::size_t index : SweepIndices(clean.calls, SweepLimit())) {
    const Call& call = clean.calls[index];
    const pf::ErrorCode error = PlausibleError(call.operation);
    const pf::FaultPlatform::Rule rule = pf::FaultPlatform::FailCall(clean.calls, index, error);
    const RunResult run = RunOnce(path, &rule);
    ++report.swept;
    const std::string what = "#" + std::to_string(index + 1) + " " + Describe(call, error);
    for (const std::string& problem : run.problems) report.failures.push_back(what + ": " + problem);
    if (!run.fired) {
      ++report.missed;
    } else if (LoggedFailure(clean.log, run.log, call, error)) {
      ++report.logged;
    } else if (IsSilent(path, call)) {
      ++report.silent;
      ++report.silentByOperation[call.operation];
    } else {
      report.failures.push_back(what + ": no log line names it");
    }
  }
  std::cout << Summary(path.name, report) << std::endl;
  return report;
}

} // namespace faults_test
