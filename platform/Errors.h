#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zel::platform {

// The vocabulary of every platform call: a Windows error code, 0 for success. The callers log and
// branch on these numbers, so the POSIX back end maps host errors onto them in one place.
//
// The code travels as this small type rather than as a bare number so that a result nobody looks
// at is a compile error wherever it arises: every function that returns one, in any layer, is
// [[nodiscard]] by its type. It converts to and from the number, so comparisons, switches and
// the log read as before; a result that is dropped on purpose says why, with (void) and a comment.
class [[nodiscard]] ErrorCode {
public:
  constexpr ErrorCode() = default;
  constexpr ErrorCode(std::uint32_t code) : code_(code) {}
  constexpr operator std::uint32_t() const { return code_; }
  constexpr bool Failed() const { return code_ != 0; }

private:
  std::uint32_t code_ = 0;
};

namespace err {
#define ZEL_ERROR(constant, value, name, message, brief, registryBrief, registryMessage)                     \
  inline constexpr ErrorCode constant = value;
#include "platform/ErrorList.h"
#undef ZEL_ERROR
} // namespace err

// What ErrorList.h says about one code; a view is empty where the list leaves the column empty.
struct ErrorInfo {
  ErrorCode code = 0;
  std::string_view name;             // "ERROR_FILE_NOT_FOUND"
  std::wstring_view message;         // "The system cannot find the file specified."
  std::wstring_view brief;           // "file not found"
  std::wstring_view registryBrief;   // "not found", where a registry call needs other words
  std::wstring_view registryMessage; // the reg tool's sentence, where it differs from message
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
