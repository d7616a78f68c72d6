// The network calls of the POSIX back end: connections to the shares of the machine root's
// servers, checked against the accounts kept in the root (NetworkStore.h).
#include <filesystem>

#include "platform/Text.h"
#include "platform/WinPath.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/NetworkStore.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::platform::posix {
namespace {

// A machine without unc/ has no network at all.
bool HasNetwork(const std::string& hostRoot) {
  std::error_code ec;
  return std::filesystem::is_directory(hostRoot + "/unc", ec);
}

// "\\SERVER\SHARE", with or without a final separator, and nothing below the share.
bool SplitRemoteName(const std::wstring& remoteName, std::wstring& server, std::wstring& share) {
  const WinPath path = WinPath::Parse(remoteName);
  if (path.kind != WinPath::Kind::kUnc || !path.components.empty()) return false;
  server = path.server;
  share = path.share;
  return true;
}

// A user name is written into the connections file: a control character could forge a row there,
// and no server knows such a name.
bool IsUserName(const std::wstring& user) {
  for (wchar_t c : user)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

bool SameUser(const std::string& a, const std::string& b) {
  return text::EqualsNoCase(text::FromUtf8(a), text::FromUtf8(b));
}

// Checks the credentials against the server's accounts; `user` becomes the account's own
// spelling. A server without accounts lets everyone in. Within a session the server already holds
// (`sessionHeld`), the password was checked when it began. No password means the default password
// of `user`: only an account of the machine's logon user that the server trusts takes it.
ErrorCode SignOn(const std::string& serverDir, const std::string& share, std::string& user,
                 const std::optional<std::wstring>& password, bool sessionHeld) {
  const std::vector<NetworkAccount> accounts = network::ReadAccounts(serverDir);
  if (accounts.empty()) return err::kSuccess;
  const bool required = network::RequiresSignOn(accounts, share);
  // The default credentials are those of this machine's user, whom no server knows.
  if (user.empty()) return required ? err::kLogonFailure : err::kSuccess;
  const NetworkAccount* account = network::FindAccount(accounts, user);
  if (account == nullptr) return err::kLogonFailure;
  const bool trustedLogon = !password.has_value() && account->trustsLogon;
  if (!sessionHeld && !trustedLogon &&
      !network::PasswordMatches(*account, text::ToUtf8(password.value_or(L""))))
    return err::kInvalidPassword;
  if (required && !network::AllowsShare(*account, share)) return err::kNetworkAccessDenied;
  user = account->user;
  return err::kSuccess;
}

} // namespace

ErrorCode PosixPlatform::addConnection(const std::wstring& remoteName, const std::wstring& user,
                                       const std::optional<std::wstring>& password, std::uint32_t) {
  const std::string& hostRoot = root().HostRoot();
  if (!HasNetwork(hostRoot)) return err::kNoNetwork;
  std::wstring server, share;
  if (!SplitRemoteName(remoteName, server, share)) return err::kBadNetName;
  std::string serverHost, shareHost;
  if (ErrorCode e = root().FindShare(server, share, serverHost, shareHost))
    return e == err::kInvalidName ? err::kBadNetName : e;
  if (!IsUserName(user)) return err::kLogonFailure;
  std::string userName = text::ToUtf8(user);
  const network::StoreLock lock(hostRoot + "/connections.lock");
  std::vector<NetworkLink> links = network::ReadConnections(hostRoot);
  bool sessionHeld = false;
  for (const NetworkLink& link : links) {
    if (link.server != serverHost) continue;
    // One user per server: the default credentials take the session there is.
    if (userName.empty()) {
      userName = link.user;
      sessionHeld = true;
    }
    if (!SameUser(link.user, userName)) return err::kSessionCredentialConflict;
  }
  if (ErrorCode e = SignOn(hostRoot + "/unc/" + serverHost, shareHost, userName, password, sessionHeld))
    return e;
  for (const NetworkLink& link : links)
    if (link.server == serverHost && link.share == shareHost) return err::kSuccess;
  links.push_back({serverHost, shareHost, userName});
  return network::WriteConnections(hostRoot, links) ? err::kSuccess : err::kWriteFault;
}

ErrorCode PosixPlatform::cancelConnection(const std::wstring& name, std::uint32_t, bool) {
  const std::string& hostRoot = root().HostRoot();
  if (!HasNetwork(hostRoot)) return err::kNoNetwork;
  std::wstring server, share;
  std::string serverHost, shareHost;
  if (!SplitRemoteName(name, server, share) || root().FindShare(server, share, serverHost, shareHost))
    return err::kNotConnected;
  const network::StoreLock lock(hostRoot + "/connections.lock");
  std::vector<NetworkLink> links = network::ReadConnections(hostRoot);
  const auto before = links.size();
  std::erase_if(links, [&](const NetworkLink& l) { return l.server == serverHost && l.share == shareHost; });
  if (links.size() == before) return err::kNotConnected;
  return network::WriteConnections(hostRoot, links) ? err::kSuccess : err::kWriteFault;
}

ErrorCode PosixPlatform::listConnections(std::vector<Connection>& connections) {
  connections.clear();
  const std::string& hostRoot = root().HostRoot();
  if (!HasNetwork(hostRoot)) return err::kNoNetwork;
  for (const NetworkLink& link : network::ReadConnections(hostRoot))
    connections.push_back({L"\\\\" + text::FromUtf8(link.server) + L"\\" + text::FromUtf8(link.share),
                           text::FromUtf8(link.user)});
  return err::kSuccess;
}

} // namespace zel::platform::posix
