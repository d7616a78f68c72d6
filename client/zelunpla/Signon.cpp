// zelunpla.dll, the stand-in for the client's sign-on library. Its one export asks for the host
// user ID and password in the framework's credential dialog and hands them back in the caller's
// 8-bit buffers, in the thread's ANSI code page.
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/Secret.h"

namespace {

namespace pf = zel::platform;

// The caller's buffers: 10 bytes, the terminator included.
constexpr std::size_t kBufferSize = 10;
constexpr std::size_t kMostBytes = kBufferSize - 1;
constexpr std::int32_t kSignedOn = 0;
constexpr std::int32_t kCancelled = 1;

// The text of a buffer that may lack its terminator: never more than its 10 bytes.
std::wstring FromBuffer(std::uint32_t codePage, const char* buffer, std::size_t size) {
  std::wstring text;
  if (buffer == nullptr) return text;
  const void* end = std::memchr(buffer, '\0', size);
  const std::size_t length = end ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer) : size;
  if (pf::Sys().multiByteToWideChar(codePage, std::string_view(buffer, length), text) != pf::err::kSuccess)
    text.clear();
  return text;
}

// `text` in the code page, when every character converts exactly and it fits a buffer with its
// terminator.
bool ToBuffer(std::uint32_t codePage, const std::wstring& text, std::string& bytes) {
  bool usedDefault = false;
  if (pf::Sys().wideCharToMultiByte(codePage, text, bytes, &usedDefault) != pf::err::kSuccess) return false;
  return !usedDefault && bytes.size() <= kMostBytes && bytes.find('\0') == std::string::npos;
}

void Store(const std::string& bytes, char* buffer) {
  std::memset(buffer, 0, kBufferSize);
  std::memcpy(buffer, bytes.data(), bytes.size());
}

std::wstring DoesNotFit(const wchar_t* what, std::uint32_t codePage) {
  return std::wstring(what) + L" must be at most " + std::to_wstring(kMostBytes) +
         L" characters of code page " + std::to_wstring(codePage) + L".";
}

// Checks the entries and stores them; otherwise the reason to ask again.
std::wstring Accept(std::uint32_t codePage, const zel::fw::Credentials& answer, char* userId,
                    char* password) {
  std::string user, secret;
  if (!ToBuffer(codePage, answer.user, user)) return DoesNotFit(L"The user ID", codePage);
  if (!answer.useDefaultPassword && !ToBuffer(codePage, answer.password, secret)) {
    pf::Wipe(secret);
    return DoesNotFit(L"The password", codePage);
  }
  Store(user, userId);
  Store(secret, password);
  pf::Wipe(secret);
  return {};
}

} // namespace

// The caller's declaration speaks of five 32-bit arguments, as on the 32-bit system it was written
// for; on this 64-bit host the window handle and the four pointers are 64 bits wide, and only the
// result stays a 32-bit integer: 0 when the user signed on, non-zero when the dialog was cancelled.
// `systemName` is NUL-terminated in the thread's ANSI code page. `userId` and `password` are 10-byte
// buffers: the user ID they hold is shown again, and on success both hold NUL-terminated entries.
// `useDefaultPassword` is always set: non-zero when the default password is to be used (the
// password buffer is then all zeros).
extern "C" std::int32_t DspSharehostSignon(void* window, char* systemName, char* userId, char* password,
                                           std::int32_t* useDefaultPassword) {
  (void)window; // a handle of the caller's windowing system, unknown to the framework
  if (userId == nullptr || password == nullptr || useDefaultPassword == nullptr) return kCancelled;
  const std::uint32_t codePage = pf::Sys().ansiCodePage();
  zel::fw::CredentialPrompt prompt;
  if (systemName) prompt.systemName = FromBuffer(codePage, systemName, std::strlen(systemName));
  prompt.user = FromBuffer(codePage, userId, kBufferSize);
  prompt.useDefaultPassword = *useDefaultPassword != 0;
  prompt.maxLength = kMostBytes;
  *useDefaultPassword = 0;
  while (true) {
    zel::fw::Credentials answer;
    if (!zel::fw::PromptForCredentials(zel::fw::kDesktop, prompt, answer)) return kCancelled;
    prompt.reason = Accept(codePage, answer, userId, password);
    if (prompt.reason.empty()) {
      *useDefaultPassword = answer.useDefaultPassword ? 1 : 0;
      return kSignedOn;
    }
    prompt.user = answer.user;
    prompt.useDefaultPassword = answer.useDefaultPassword;
  }
}
