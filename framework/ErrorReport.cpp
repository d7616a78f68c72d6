#include <cstdio>
#include <string>

#include "framework/Backend.h"
#include "platform/Text.h"

namespace zel::fw::detail {
namespace {

std::string& ProgramName() {
  static std::string name = "zelinplg";
  return name;
}

} // namespace

void SetProgramName(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (!base.empty()) ProgramName() = base;
}

void ReportError(const std::wstring& message) {
  const std::string line = ProgramName() + ": " + text::ToUtf8(message) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

} // namespace zel::fw::detail

namespace zel::fw {

void ReportError(const std::wstring& message) { detail::ReportError(message); }

} // namespace zel::fw
