/*
 * Keeps the sign-on data of the emulated network in tab-separated text files. Each server
 * directory has a .accounts file whose rows hold a user, a password hash, a comma-separated share
 * list and an optional "logon" mark; the machine root has a connections file of server, share and
 * user rows. Reads skip rows of the wrong width, and writes build the whole file anew and rename
 * it into place. SetAccount serialises its read-modify-write through a StoreLock on a lock file
 * beside the accounts file. Account user and share names are compared without case.
 */
#include "platform/posix/NetworkStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/Text.h"

namespace zel::platform::posix::network {
namespace {

constexpr const char* kAccountsFile = "/.accounts";
constexpr const char* kConnectionsFile = "/connections";
constexpr const char* kTrustsLogon = "logon";

// Both names are compared as wide text without regard to case, so a user or share matches however
// it is cased.
bool SameName(const std::string& a, const std::string& b) {
  return text::EqualsNoCase(text::FromUtf8(a), text::FromUtf8(b));
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  // getline drops an empty last field; this keeps it, so "u\th\t" gives three parts with an empty
  // share list. An empty line gives no parts.
  if (!line.empty() && line.back() == separator) parts.emplace_back();
  return parts;
}

// The rows of `file` with `columns` to `most` columns; others are no rows.
std::vector<std::vector<std::string>> ReadRows(const std::string& file, std::size_t columns,
                                               std::size_t most = 0) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> row = Split(line, '\t');
    // With `most` at 0 the upper bound is `columns`, so a row must have exactly that many columns;
    // a missing file gives no rows.
    if (row.size() >= columns && row.size() <= std::max(columns, most)) rows.push_back(std::move(row));
  }
  return rows;
}

std::string AccountRow(const std::string& user, const std::string& hash,
                       const std::vector<std::string>& shares, bool trustsLogon) {
  std::string list;
  for (const std::string& share : shares) list += (list.empty() ? "" : ",") + share;
  // The fourth column is written only when set, keeping every row within the three to four columns
  // ReadAccounts accepts.
  return user + '\t' + hash + '\t' + list + (trustsLogon ? std::string("\t") + kTrustsLogon : "") + '\n';
}

bool WriteFully(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write that returns 0 or fails, whatever the errno, ends the attempt.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Written beside the file and renamed over it, so that a reader sees the old or the new rows.
bool ReplaceFile(const std::string& file, const std::string& bytes) {
  // mkstemp fills in the X's in place, so the temporary file lies in the same directory and the
  // rename replaces the file in one step.
  std::string temp = file + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  // fsync comes first, so the rows are on disk before the name switches over to them.
  const bool written = WriteFully(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || std::rename(temp.c_str(), file.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool HoldsSeparator(const std::string& name, bool commaToo) {
  // A tab or line break would split a row, and a comma would split the share list.
  return name.find_first_of(commaToo ? "\t\r\n," : "\t\r\n") != std::string::npos;
}

} // namespace

std::vector<NetworkAccount> ReadAccounts(const std::string& serverDir) {
  std::vector<NetworkAccount> accounts;
  for (auto& row : ReadRows(serverDir + kAccountsFile, 3, 4))
    accounts.push_back({row[0], row[1], Split(row[2], ','), row.size() == 4 && row[3] == kTrustsLogon});
  return accounts;
}

bool RequiresSignOn(const std::vector<NetworkAccount>& accounts, const std::string& share) {
  // A share needs sign-on as soon as any account on the server lists it.
  for (const NetworkAccount& account : accounts)
    if (AllowsShare(account, share)) return true;
  return false;
}

const NetworkAccount* FindAccount(const std::vector<NetworkAccount>& accounts, const std::string& user) {
  // Returns the first match; SetAccount keeps one row per user name, compared without case.
  for (const NetworkAccount& account : accounts)
    if (SameName(account.user, user)) return &account;
  return nullptr;
}

bool AllowsShare(const NetworkAccount& account, const std::string& share) {
  for (const std::string& allowed : account.shares)
    if (SameName(allowed, share)) return true;
  return false;
}

bool PasswordMatches(const NetworkAccount& account, const std::string& password) {
  // sodium_init returns 1 when it has already run, which passes this test.
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(account.hash.c_str(), password.data(), password.size()) == 0;
}

bool SetAccount(const std::string& serverDir, const std::string& user, const std::string& password,
                const std::vector<std::string>& shares, bool trustsLogon) {
  if (user.empty() || HoldsSeparator(user, false)) return false;
  for (const std::string& share : shares)
    if (share.empty() || HoldsSeparator(share, true)) return false;
  if (sodium_init() < 0) return false;
  char hash[crypto_pwhash_STRBYTES];
  // Hashed before the lock is taken, so the deliberately slow hash does not hold up other writers.
  if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return false;
  // The lock is held until return, across both the read and the replace, so two writers cannot
  // each drop the other's row.
  const StoreLock lock(serverDir + kAccountsFile + ".lock");
  std::string rows;
  for (const NetworkAccount& account : ReadAccounts(serverDir)) {
    // An existing row for the same user, in any case, is dropped, and the new row goes last.
    if (SameName(account.user, user)) continue;
    rows += AccountRow(account.user, account.hash, account.shares, account.trustsLogon);
  }
  rows += AccountRow(user, hash, shares, trustsLogon);
  return ReplaceFile(serverDir + kAccountsFile, rows);
}

StoreLock::StoreLock(const std::string& lockFile)
    : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
  // Blocks until the lock is exclusive; the wait is retried only when a signal interrupts it.
  while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
}

StoreLock::~StoreLock() {
  // Closing the descriptor releases the flock.
  if (fd_ >= 0) ::close(fd_);
}

std::vector<NetworkLink> ReadConnections(const std::string& hostRoot) {
  std::vector<NetworkLink> links;
  // Rows must have exactly three columns: server, share and user.
  for (auto& row : ReadRows(hostRoot + kConnectionsFile, 3)) links.push_back({row[0], row[1], row[2]});
  return links;
}

bool WriteConnections(const std::string& hostRoot, const std::vector<NetworkLink>& links) {
  std::string rows;
  for (const NetworkLink& link : links) rows += link.server + '\t' + link.share + '\t' + link.user + '\n';
  return ReplaceFile(hostRoot + kConnectionsFile, rows);
}

bool IsConnected(const std::string& hostRoot, const std::string& server, const std::string& share) {
  for (const NetworkLink& link : ReadConnections(hostRoot))
    if (link.server == server && link.share == share) return true;
  return false;
}

} // namespace zel::platform::posix::network
