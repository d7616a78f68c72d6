// Accounts are the machine builder's business, not a Windows call: this one part of the tool works
// on the POSIX machine root directly, and the hashing stays in the back end's store.
#include "tools/net/NetAccount.h"

#include <iostream>
#include <sstream>
#include <string>

#include "platform/Text.h"
#include "platform/posix/NetworkStore.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::net {
namespace {

// A server is one directory of unc/: no separator, and not a name that steps out of it.
bool IsServerName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

std::vector<std::string> SplitShares(const std::string& list) {
  std::vector<std::string> shares;
  std::string share;
  std::istringstream in(list);
  while (std::getline(in, share, ',')) shares.push_back(share);
  return shares;
}

} // namespace

int SetAccount(const std::vector<std::wstring>& args) {
  const bool trustsLogon = args.size() == 5 && args[4] == L"--trusts-logon";
  if (args.size() != 4 && !trustsLogon) {
    std::cerr << "usage: net --set-account SERVER USER SHARE[,SHARE...] [--trusts-logon] (password on "
                 "standard input)\n";
    return 1;
  }
  const std::string server = text::ToUtf8(args[1]);
  if (!IsServerName(server)) {
    std::cerr << "net: not a server name\n";
    return 1;
  }
  std::string password;
  std::getline(std::cin, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  const std::string serverDir = platform::posix::PosixPlatform::DefaultMachineRoot() + "/unc/" + server;
  if (!platform::posix::network::SetAccount(serverDir, text::ToUtf8(args[2]), password,
                                            SplitShares(text::ToUtf8(args[3])), trustsLogon)) {
    std::cerr << "net: the account could not be stored\n";
    return 1;
  }
  return 0;
}

} // namespace zel::net
