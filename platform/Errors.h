#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::platform {

// The vocabulary of every platform call: a Windows error code, 0 for success. The callers log and
// branch on these numbers, so the POSIX back end maps host errors onto them in one place.
using ErrorCode = std::uint32_t;

namespace err {
#define ZEL_ERROR(constant, value, name, message, brief, registryBrief, registryMessage) \
  inline constexpr ErrorCode constant = value;
#include "platform/ErrorList.h"
#undef ZEL_ERROR
} // namespace err

// What ErrorList.h says about one code; a view is empty where the list leaves the column empty.
struct ErrorInfo {
  ErrorCode code = 0;
  std::string_view name;              // "ERROR_FILE_NOT_FOUND"
  std::wstring_view message;          // "The system cannot find the file specified."
  std::wstring_view brief;            // "file not found"
  std::wstring_view registryBrief;    // "not found", where a registry call needs other words
  std::wstring_view registryMessage;  // the reg tool's sentence, where it differs from message
};

// The row of `code`, or nullptr when the list does not hold it.
const ErrorInfo* FindError(ErrorCode code);

// "ERROR_FILE_NOT_FOUND"; "" for a code the list does not hold.
std::string_view ErrorName(ErrorCode code);

// "error 2 (file not found)"; "error 4711" for a code without a brief. `brief` replaces the
// list's words when not empty (a registry call's own words).
std::wstring ErrorBrief(ErrorCode code, std::wstring_view brief = {});

// The system's message: "The system cannot find the file specified."; "" for a code not listed.
std::wstring_view ErrorMessage(ErrorCode code);

} // namespace zel::platform
