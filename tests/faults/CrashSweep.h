#pragma once
// The crash sweep: a path runs once uninterrupted on a fresh copy of its prepared machine (its
// calls recorded, the machine's image taken afterwards); then, once per swept call, a child process
// runs the path on a fresh copy and ends at that call before it is made, as a kill there would end
// it, and the same path runs again to its end on what the child left. The machine must then be the
// uninterrupted run's: every file below C: with its bytes and every registry value (the log and the
// run's other own files aside). The swept calls are sampled as the fault sweep samples them, with a
// lower limit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/faults/FaultSweep.h"

namespace faults_test {

// What two machines are compared by.
struct MachineImage {
  std::map<std::string, std::string> files; // path below drive_c -> bytes ("" for a directory)
  std::vector<std::string> registry;        // "key |name|type|data", sorted
  bool operator==(const MachineImage&) const = default;
};

// The lines of an INI file, sorted: a list written anew after a recovery may hold its keys in
// another order than one written once.
inline std::string SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

inline void ImageKey(pf::Platform& sys, pf::RegKey key, const std::string& path, MachineImage& image) {
  // Which number the list of one registry file gets depends on the imports before it.
  std::string shown = path;
  if (const std::size_t at = shown.find("\\Owned Registry\\"); at != std::string::npos) {
    const std::size_t number = at + std::string("\\Owned Registry\\").size();
    shown.replace(number, shown.find('\\', number) - number, "#");
  }
  image.registry.push_back(shown);
  std::wstring name;
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  for (std::uint32_t i = 0; sys.regEnumValue(key, i, name, type, data) == 0; ++i) {
    if (name == L"InstallDate" || name == L"InstallTime") continue;
    std::string bytes;
    for (std::uint8_t b : data) bytes += "0123456789abcdef"[b >> 4], bytes += "0123456789abcdef"[b & 15];
    image.registry.push_back(shown + " |" + zel::text::ToUtf8(name) + "|" + std::to_string(type) + "|" +
                             bytes);
  }
  std::vector<std::wstring> subkeys;
  for (std::uint32_t i = 0; sys.regEnumKey(key, i, name) == 0; ++i) subkeys.push_back(name);
  for (const std::wstring& subkey : subkeys) {
    pf::RegKey child = 0;
    if (sys.regOpenKey(key, subkey, pf::kKeyRead, child) != 0) {
      image.registry.push_back(path + "\\" + zel::text::ToUtf8(subkey) + " (unreadable)");
      continue;
    }
    ImageKey(sys, child, path + "\\" + zel::text::ToUtf8(subkey), image);
    (void)sys.regCloseKey(child);
  }
}

inline MachineImage TakeImage(Session& session) {
  MachineImage image;
  const fs::path c = session.Root() / "drive_c";
  // The run's own files: its log, catalogue, report and temporary files.
  static const char* const kRunFiles[] = {
      "Program Files/Vantix/instlog.txt", "Program Files/Vantix/Plugin.ini",
      "Program Files/Vantix/dependency.txt", "Program Files/Vantix/SETUPTMP.INI", "plugprog.log"};
  for (const auto& entry : fs::recursive_directory_iterator(c)) {
    const std::string path = fs::relative(entry.path(), c).generic_string();
    if (std::find(std::begin(kRunFiles), std::end(kRunFiles), path) != std::end(kRunFiles)) continue;
    if (path.starts_with("cfg") || path.starts_with("Windows/Temp")) continue;
    if (entry.is_directory()) {
      image.files[path + "/"] = "";
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    image.files[path] = path.ends_with("PLUGIN.INI") ? SortedLines(bytes) : bytes;
  }
  pf::Platform& sys = session.Posix();
  for (const auto& [root, name] :
       {std::pair{pf::kHkeyLocalMachine, "HKLM"}, std::pair{pf::kHkeyCurrentUser, "HKCU"}})
    ImageKey(sys, root, name, image);
  std::sort(image.registry.begin(), image.registry.end());
  return image;
}

// The lines only one of two texts has, each text's in turn (for the kept lists and descriptors).
inline std::string LineDifference(const std::string& expected, const std::string& got) {
  const auto lines = [](const std::string& text) {
    std::vector<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::sort(all.begin(), all.end());
    return all;
  };
  const std::vector<std::string> a = lines(expected), b = lines(got);
  std::vector<std::string> missing, extra;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(missing));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(extra));
  std::string out;
  for (const std::string& line : missing) out += "        expected: " + line + "\n";
  for (const std::string& line : extra) out += "        got:      " + line + "\n";
  return out;
}

inline std::string Difference(const MachineImage& expected, const MachineImage& got) {
  std::ostringstream out;
  for (const auto& [path, bytes] : expected.files) {
    const auto other = got.files.find(path);
    if (other == got.files.end())
      out << "    missing:   " << path << "\n";
    else if (other->second != bytes)
      out << "    differs:   " << path << "\n" << LineDifference(bytes, other->second);
  }
  for (const auto& [path, bytes] : got.files)
    if (!expected.files.count(path)) out << "    left over: " << path << "\n";
  std::vector<std::string> missing, extra;
  std::set_difference(expected.registry.begin(), expected.registry.end(), got.registry.begin(),
                      got.registry.end(), std::back_inserter(missing));
  std::set_difference(got.registry.begin(), got.registry.end(), expected.registry.begin(),
                      expected.registry.end(), std::back_inserter(extra));
  for (const std::string& line : missing) out << "    missing:   " << line << "\n";
  for (const std::string& line : extra) out << "    left over: " << line << "\n";
  return out.str();
}

// Each point costs two runs and an image: CI sweeps fewer points than the fault sweep does (the
// sanitizer build runs the crash sweeps only when a limit is set).
inline constexpr std::size_t kCrashLimit = 30;
inline constexpr std::size_t kCrashSanitizerLimit = 6;

struct CrashReport {
  std::size_t points = 0; // calls of the uninterrupted run
  std::size_t swept = 0;  // runs ended at one of them
  std::size_t ended = 0;  // runs that really ended there (the others took another way first)
  std::vector<std::string> failures;
};

// The exit code of a child ended at its call, and of one that never reached it.
inline constexpr int kEndedAtCall = 86;
inline constexpr int kRanToItsEnd = 87;

// Runs `path` in a child process on `session`'s machine, ending the child at call `index` of
// `calls`; the child's exit code (kEndedAtCall, kRanToItsEnd, or what ended it otherwise).
inline int RunUntil(const SweepPath& path, const std::vector<Call>& calls, std::size_t index,
                    Session& session) {
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    pf::FaultPlatform faults(session.Posix());
    faults.AddRule(pf::FaultPlatform::FailCall(calls, index, pf::err::kSuccess));
    faults.SetOnFire([](const Call&) { _exit(kEndedAtCall); });
    {
      pf::PlatformOverride use(faults);
      path.run();
    }
    _exit(kRanToItsEnd);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

inline CrashReport CrashSweep(const SweepPath& path) {
  CrashReport report;
  std::vector<Call> calls;
  MachineImage expected;
  {
    Session session(path.machine);
    if (!session.Ready()) {
      report.failures.push_back("the machine could not be copied or its resources loaded");
      return report;
    }
    pf::FaultPlatform recorder(session.Posix());
    recorder.SetRecording(true);
    {
      pf::PlatformOverride use(recorder);
      path.run();
    }
    calls = recorder.Recorded();
    expected = TakeImage(session);
  }
  report.points = calls.size();
  for (std::size_t index : SweepIndices(calls, SweepLimit(kSanitized ? kCrashSanitizerLimit : kCrashLimit))) {
    const std::string what = "#" + std::to_string(index + 1) + " " +
                             zel::text::ToUtf8(calls[index].operation) + "(" +
                             zel::text::ToUtf8(calls[index].argument) + ")";
    Session session(path.machine);
    if (!session.Ready()) {
      report.failures.push_back(what + ": the machine could not be copied");
      continue;
    }
    ++report.swept;
    const int ended = RunUntil(path, calls, index, session);
    if (ended == kEndedAtCall)
      ++report.ended;
    else if (ended != kRanToItsEnd)
      report.failures.push_back(what + ": the interrupted run ended with " + std::to_string(ended));
    path.run();
    const MachineImage got = TakeImage(session);
    if (!(got == expected))
      report.failures.push_back(
          what + ": ended there and run again, the machine differs from an uninterrupted run's:\n" +
          Difference(expected, got));
  }
  std::cout << "crash sweep " << path.name << ": " << report.points << " injection points, " << report.swept
            << " swept, " << report.ended << " ended at their call" << std::endl;
  return report;
}

} // namespace faults_test
