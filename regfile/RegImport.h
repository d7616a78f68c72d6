#pragma once
// Applies a registry file to the registry (through zel::platform::Sys()), as "regedit /S" does:
// [key] creates the key with its parents, [-key] deletes it with everything below it, value lines
// set or delete values of the last key. What cannot be read or written is handed to the sink and
// the import goes on with the next line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zel::regfile {

// Line number (0 for the file as a whole), what went wrong, and the line as read.
using ProblemSink =
    std::function<void(std::size_t line, const std::wstring& message, const std::wstring& text)>;

enum class ImportOutcome {
  kImported,           // every line was applied
  kWithProblems,       // some lines were not (each one went to the sink)
  kNotRegistryFile,    // nothing imported
  kUnsupportedVersion, // a "REGEDIT..." header of no known version: nothing imported
};

ImportOutcome ImportRegFile(const std::vector<std::uint8_t>& bytes, const ProblemSink& sink);

// "error 5 (access denied)" and the like, for messages about a failed registry call.
std::wstring RegistryErrorText(platform::ErrorCode code);

// How both tools report a problem on standard error: "FILE:LINE: message: text".
std::wstring ProblemLine(const std::wstring& file, std::size_t line, const std::wstring& message,
                         const std::wstring& text);

} // namespace zel::regfile
