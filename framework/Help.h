#pragma once
// Help calls: a page opens a topic of the application's help file. There is no viewer for the
// platform's help files here, so the back end shows which file and topic were asked for: qt in a
// small window, headless as a transcript record, none on standard error.
#include <cstdint>
#include <string>

#include "framework/Framework.h"

namespace zel::fw {

// The help commands the tool uses.
inline constexpr unsigned HELP_CONTEXT = 0x1;

// A help file as the application names it, "<path>[>window type]", split, and the topic.
struct HelpRequest {
  std::wstring file;   // C:\...\zelinplg.hlp
  std::wstring window; // w95sec, or empty
  unsigned command = HELP_CONTEXT;
  std::uintptr_t data = 0; // the context number for HELP_CONTEXT
};
HelpRequest ParseHelpFile(const std::wstring& helpFile, unsigned command, std::uintptr_t data);

// Opens `data` of `helpFile` for `owner`. False when the file name is empty or no back end can
// show help.
bool WinHelp(Window* owner, const std::wstring& helpFile, unsigned command, std::uintptr_t data);

// The application object that fw::Run is running, or null.
Application* GetApplication();

} // namespace zel::fw
