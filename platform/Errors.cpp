/*
 * Builds a constant table from the rows of ErrorList.h and answers each lookup by a linear scan
 * that returns the first row with that code. The name, message and brief accessors all go through
 * FindError, and each falls back to empty text for an unlisted code.
 */
#include "platform/Errors.h"

#include <array>

namespace zel::platform {
namespace {

constexpr std::array kErrors = {
#define ZEL_ERROR(constant, value, name, message, brief, registryBrief, registryMessage)                     \
  ErrorInfo{value, name, message, brief, registryBrief, registryMessage},
#include "platform/ErrorList.h"
#undef ZEL_ERROR
};

} // namespace

const ErrorInfo* FindError(ErrorCode code) {
  for (const ErrorInfo& info : kErrors)
    if (info.code == code) return &info;
  return nullptr;
}

std::string_view ErrorName(ErrorCode code) {
  const ErrorInfo* info = FindError(code);
  return info ? info->name : std::string_view{};
}

std::wstring_view ErrorMessage(ErrorCode code) {
  const ErrorInfo* info = FindError(code);
  return info ? info->message : std::wstring_view{};
}

std::wstring ErrorBrief(ErrorCode code, std::wstring_view brief) {
  const ErrorInfo* info = FindError(code);
  // A caller's non-empty brief wins over the list's, and a code with neither gives only "error N".
  if (brief.empty() && info) brief = info->brief;
  std::wstring text = L"error " + std::to_wstring(code);
  if (!brief.empty()) text.append(L" (").append(brief).append(L")");
  return text;
}

} // namespace zel::platform
