// net: NET USE on the machine in ZELINPLG_ROOT: connect to a share of one of its servers, cancel a
// connection, list the connections.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "tools/net/NetAccount.h"

namespace zel::net {
namespace {

using platform::ErrorCode;

// Syntax() returns this code whenever the arguments do not parse.
constexpr int kSyntaxExit = 1;
// Windows' net answers 2 when the command failed.
constexpr int kErrorExit = 2;

// Converts the text to UTF-8 before writing, so every caller passes wide strings.
void Out(const std::wstring& text) { std::cout << text::ToUtf8(text); }

int Syntax() {
  std::cerr << "The syntax of this command is:\n\n"
               "NET USE\n"
               "[\\\\computername\\sharename [password | *] [/USER:username] [/DELETE]]\n";
  return kSyntaxExit;
}

int Done() {
  Out(L"The command completed successfully.\n\n");
  return 0;
}

int SystemError(ErrorCode code) {
  std::cerr << "System error " << code << " has occurred.\n\n"
            << text::ToUtf8(platform::ErrorMessage(code)) << "\n\n";
  return kErrorExit;
}

// Only the first prefix.size() characters are compared, so "/user:bob" matches "/USER:". A shorter
// token such as "/USER" never matches and falls to the generic "/" branch as a syntax error.
bool StartsNoCase(const std::wstring& arg, const std::wstring& prefix) {
  return arg.size() >= prefix.size() && text::EqualsNoCase(arg.substr(0, prefix.size()), prefix);
}

struct UseArgs {
  std::wstring remote;
  std::wstring user;
  std::optional<std::wstring> password;
  bool remove = false;
};

// Starts at 1 because args[0] is "USE". The first non-switch token becomes the remote name and the
// second the password; a third one fails. The final check rejects a line with no remote. It also
// rejects /DELETE combined with a password or /USER, so "USE \\s\x pw /D" is a syntax error.
bool ParseUse(const std::vector<std::wstring>& args, UseArgs& use) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    if (StartsNoCase(arg, L"/USER:")) {
      // 6 is the length of "/USER:"; "/USER:" with nothing after it is rejected.
      use.user = arg.substr(6);
      if (use.user.empty()) return false;
    } else if (text::EqualsNoCase(arg, L"/DELETE") || text::EqualsNoCase(arg, L"/D")) {
      use.remove = true;
    } else if (!arg.empty() && arg[0] == L'/') {
      return false;
    } else if (use.remote.empty()) {
      use.remote = arg;
    } else if (!use.password) {
      use.password = arg;
    } else {
      return false;
    }
  }
  return !use.remote.empty() && !(use.remove && (use.password || !use.user.empty()));
}

// "*" asks for the password; it is read from standard input without being shown.
std::wstring AskPassword(const std::wstring& remote) {
  Out(L"Type the password for " + remote + L":");
  std::cout.flush();
  std::string line;
  std::getline(std::cin, line);
  // Strips the CR that a CRLF line ending leaves before the newline.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  Out(L"\n");
  return text::FromUtf8(line);
}

int List() {
  std::vector<platform::Platform::Connection> connections;
  // A non-zero ErrorCode means failure.
  if (ErrorCode e = platform::Sys().listConnections(connections)) return SystemError(e);
  if (connections.empty()) {
    Out(L"There are no entries in the list.\n\n");
    return 0;
  }
  Out(L"New connections will not be remembered.\n\n\n");
  Out(L"Status       Local     Remote                    User\n\n");
  Out(std::wstring(79, L'-') + L"\n");
  for (const auto& c : connections) {
    std::wstring remote = c.remoteName;
    // Pads to a 25-column field. Longer names are not truncated, so they push the user column to
    // the right.
    if (remote.size() < 25) remote.resize(25, L' ');
    Out(L"OK                     " + remote + L" " + c.user + L"\n");
  }
  return Done();
}

int Use(const std::vector<std::wstring>& args) {
  if (args.size() == 1) return List();
  UseArgs use;
  if (!ParseUse(args, use)) return Syntax();
  if (use.remove) {
    if (ErrorCode e = platform::Sys().cancelConnection(use.remote, 0, false)) return SystemError(e);
    Out(use.remote + L" was deleted successfully.\n\n");
    return 0;
  }
  // Only "*" triggers the prompt. A missing password stays nullopt, so addConnection can tell "no
  // password" from an empty one.
  if (use.password && *use.password == L"*") use.password = AskPassword(use.remote);
  if (ErrorCode e = platform::Sys().addConnection(use.remote, use.user, use.password, 0))
    return SystemError(e);
  return Done();
}

int Run(const std::vector<std::wstring>& args) {
  // This hidden subcommand is matched case-sensitively and before USE. It receives the whole
  // vector, so SetAccount sees the server at args[1].
  if (!args.empty() && args[0] == L"--set-account") return SetAccount(args);
  if (args.empty() || !text::EqualsNoCase(args[0], L"USE")) return Syntax();
  return Use(args);
}

} // namespace
} // namespace zel::net

int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  // Skips argv[0], so args[0] is the subcommand.
  for (int i = 1; i < argc; ++i) args.push_back(zel::text::FromUtf8(argv[i]));
  return zel::net::Run(args);
}
