// The sign-on dialog of a headless run, answered by a response line
//   signon USER PASSWORD     OK with USER and PASSWORD (the rest of the line, inner blanks kept)
//   signon USER /default     OK with USER and the default-password check box set
//   signon cancel            Cancel
// The transcript shows what the dialog showed and the entries, never the password.
#include "framework/headless/HeadlessBackend.h"
#include "platform/Secret.h"
#include "platform/Text.h"

namespace zel::fw::headless {
namespace {

constexpr wchar_t kMasked[] = L"********";

bool IsDefaultPasswordWord(std::wstring_view word) { return text::EqualsNoCase(word, L"/default"); }

// Reads `entry` into `answer`; false with `cancelled` for "signon cancel", or with `why` for a
// line that answers nothing.
bool ReadLine(ResponseFile::Entry& entry, Credentials& answer, bool& cancelled, std::wstring& why) {
  std::wstring user, rest;
  SplitFirstWord(entry.rest, user, rest);
  cancelled = rest.empty() && text::EqualsNoCase(user, L"cancel");
  if (cancelled) return false;
  if (user.empty() || rest.empty()) {
    platform::Wipe(rest);
    why = L"a signon line needs a user and a password, /default or cancel";
    return false;
  }
  answer.user = user;
  answer.useDefaultPassword = IsDefaultPasswordWord(rest);
  if (!answer.useDefaultPassword) answer.password = rest;
  platform::Wipe(rest);
  return true;
}

} // namespace

bool HeadlessBackend::PromptForCredentials(Window* owner, const CredentialPrompt& prompt,
                                           Credentials& answer) {
  transcript_.Record(L"signon");
  transcript_.Field(L"owner", DescribeOwner(owner));
  transcript_.Field(L"system", prompt.systemName);
  transcript_.Field(L"user", prompt.user);
  transcript_.Field(L"default password", prompt.useDefaultPassword ? L"yes" : L"no");
  if (!prompt.reason.empty()) transcript_.Field(L"reason", prompt.reason);

  std::wstring why = L"the response file has no signon line left";
  if (ResponseFile::Entry* entry = responses_.NextOf(L"signon")) {
    const std::wstring where = L"response line " + std::to_wstring(entry->line);
    bool cancelled = false;
    const bool ok = ReadLine(*entry, answer, cancelled, why);
    if (ok || cancelled) {
      entry->used = true;
      // The line is spent; its password need not stay in memory.
      platform::Wipe(entry->rest);
      transcript_.Field(L"answer", std::wstring(ok ? L"ok" : L"cancel") + L" (" + where + L")");
      if (!ok) return false;
      transcript_.Field(L"entered user", answer.user);
      transcript_.Field(L"entered password", answer.useDefaultPassword ? L"default" : kMasked);
      return true;
    }
    why = where + L" does not answer it: " + why;
  }
  transcript_.Field(L"answer", L"cancel (default; " + why + L")");
  detail::ReportError(L"no response for the sign-on dialog of " + prompt.systemName + L" (" + why +
                      L"); cancelling it");
  return false;
}

} // namespace zel::fw::headless
