#include "framework/Help.h"

#include "framework/Backend.h"

namespace zel::fw {

HelpRequest ParseHelpFile(const std::wstring& helpFile, unsigned command, std::uintptr_t data) {
  HelpRequest request;
  const std::size_t mark = helpFile.find(L'>');
  // The window type is written after a blank ("zelinplg.hlp >w95sec"); the blank is not part of
  // the file's name.
  request.file = helpFile.substr(0, mark);
  while (!request.file.empty() && request.file.back() == L' ') request.file.pop_back();
  if (mark != std::wstring::npos) request.window = helpFile.substr(mark + 1);
  request.command = command;
  request.data = data;
  return request;
}

bool WinHelp(Window* owner, const std::wstring& helpFile, unsigned command, std::uintptr_t data) {
  const HelpRequest request = ParseHelpFile(helpFile, command, data);
  if (request.file.empty()) {
    detail::ReportError(L"help topic " + std::to_wstring(data) + L" asked for without a help file");
    return false;
  }
  return detail::ActiveBackend().ShowHelp(owner, request);
}

} // namespace zel::fw
