#pragma once
// The emulated network's state, kept in the machine root so that every process of the machine
// shares it:
//   unc/SERVER/.accounts  the server's accounts, one a line: USER <tab> HASH <tab> SHARE,SHARE...
//                         [<tab> logon]. HASH is a salted password hash (libsodium's
//                         crypto_pwhash_str); a share named by some account requires sign-on.
//                         "logon" marks an account of this machine's logon user whose session the
//                         server trusts: a connection as USER without a password signs on. A
//                         server without the file requires none. The file is not a directory, so
//                         it is no share.
//   connections           one connection a line: SERVER <tab> SHARE <tab> USER, the server and
//                         share as their directories are named in unc/
//   connections.lock, unc/SERVER/.accounts.lock
//                         held while the file is read and replaced
// Both files are replaced atomically (written beside, then renamed), so a reader never sees half.
#include <string>
#include <vector>

namespace zel::platform::posix {

struct NetworkAccount {
  std::string user;
  std::string hash;
  std::vector<std::string> shares;
  bool trustsLogon = false;
};

struct NetworkLink {
  std::string server;
  std::string share;
  std::string user;
};

namespace network {

// The accounts of the server directory `serverDir`; empty when it has none (or none readable).
std::vector<NetworkAccount> ReadAccounts(const std::string& serverDir);
// Whether an account names `share` (compared without regard to case).
bool RequiresSignOn(const std::vector<NetworkAccount>& accounts, const std::string& share);
// The account called `user` (without regard to case), or null.
const NetworkAccount* FindAccount(const std::vector<NetworkAccount>& accounts, const std::string& user);
// Whether the account may use `share` (without regard to case).
bool AllowsShare(const NetworkAccount& account, const std::string& share);
// Checks `password` against the account's hash.
bool PasswordMatches(const NetworkAccount& account, const std::string& password);
// Adds the account `user` to the server directory, or replaces it, storing only a hash of the
// password; `trustsLogon` marks it as the machine's logon user trusted without a password. False
// when a name holds a tab, a newline or (a share) a comma, or hashing or writing failed.
bool SetAccount(const std::string& serverDir, const std::string& user, const std::string& password,
                const std::vector<std::string>& shares, bool trustsLogon = false);

// Holds an flock on `lockFile` (made when missing) for its lifetime, so that two processes
// changing the connections or a server's accounts do not lose each other's change. Where the file
// cannot be made (a read-only root) the change goes ahead unlocked, and its write fails.
class StoreLock {
public:
  explicit StoreLock(const std::string& lockFile);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

private:
  int fd_ = -1;
};

std::vector<NetworkLink> ReadConnections(const std::string& hostRoot);
bool WriteConnections(const std::string& hostRoot, const std::vector<NetworkLink>& links);
// Whether share `share` of server `server` (directory names in unc/) is connected.
bool IsConnected(const std::string& hostRoot, const std::string& server, const std::string& share);

} // namespace network
} // namespace zel::platform::posix
