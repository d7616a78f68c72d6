#pragma once
// The machine builder's hidden subcommand: adds an account to a server of the machine root.
#include <string>
#include <vector>

namespace zel::net {

// net --set-account SERVER USER SHARE[,SHARE...] [--trusts-logon], the password on standard input
// (one line), so that it never stands on a command line. --trusts-logon: USER is this machine's
// logon user, whose session the server trusts without a password. Exit code 0, or 1 with a
// message on standard error.
int SetAccount(const std::vector<std::wstring>& args);

} // namespace zel::net
