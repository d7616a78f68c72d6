#include "tools/reg/RegConsole.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "platform/Text.h"

namespace zel::reg {
namespace {

namespace err = platform::err;

void Write(std::FILE* stream, const std::wstring& text) {
  std::string bytes = text::ToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fflush(stream);
}

std::wstring UsageHint(const std::wstring& operation) {
  return L"Type \"REG " + (operation.empty() ? L"" : operation + L" ") + L"/?\" for usage.\n";
}

} // namespace

void Out(const std::wstring& text) { Write(stdout, text); }
void Err(const std::wstring& text) { Write(stderr, text); }

bool Confirm(const std::wstring& question) {
  std::string answer;
  while (true) {
    Out(question + L" ");
    if (!std::getline(std::cin, answer)) {
      Out(L"\n");
      return false;
    }
    std::wstring word = text::ToUpper(text::FromUtf8(answer));
    while (!word.empty() && (word.back() == L'\r' || word.back() == L' ')) word.pop_back();
    if (word == L"Y" || word == L"YES") return true;
    if (word == L"N" || word == L"NO") return false;
  }
}

int Success() {
  Out(L"The operation completed successfully.\n");
  return 0;
}

int Cancelled() {
  Out(L"The operation was canceled by the user.\n");
  return 0;
}

int Message(const std::wstring& error) {
  Err(L"ERROR: " + error + L"\n");
  return 1;
}

// The registry's own wording where the list has one, else the system's message.
int Failure(platform::ErrorCode code) {
  const platform::ErrorInfo* info = platform::FindError(code);
  if (info && !info->registryMessage.empty()) return Message(std::wstring(info->registryMessage));
  if (info && code != err::kSuccess) return Message(std::wstring(info->message));
  return Message(L"The registry call failed with error " + std::to_wstring(code) + L".");
}

int SyntaxError(const std::wstring& operation) {
  Err(L"ERROR: Invalid syntax.\n" + UsageHint(operation));
  return 1;
}

int InvalidKeyName(const std::wstring& operation) {
  Err(L"ERROR: Invalid key name.\n" + UsageHint(operation));
  return 1;
}

int UnavailableRoot(const std::wstring& rootName) {
  return Message(rootName + L" is not kept on this machine; use HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER.");
}

} // namespace zel::reg
