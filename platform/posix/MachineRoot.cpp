#include "platform/posix/MachineRoot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/Text.h"
#include "platform/Wildcard.h"
#include "platform/posix/ErrnoMap.h"
#include "platform/posix/HostAttributes.h"
#include "platform/posix/NetworkStore.h"

namespace zel::platform::posix {
namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string hostName; // as the host directory holds it
  bool isDirectory = false;
  bool isLink = false; // a symbolic link (its target decides isDirectory)
  struct stat st {};   // of the entry itself (of a link: its target's, when there is one)
};

bool IsHostDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A dangling link is still an entry of its directory (not a directory). The entry itself is
// looked at first, so that a walk knows whether it passed a link without asking again.
[[nodiscard]] ErrorCode StatEntry(int dir, Entry& entry) {
  struct stat& st = entry.st;
  if (::fstatat(dir, entry.hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    entry.isDirectory = entry.isLink = false;
    return FromErrno(errno);
  }
  entry.isLink = S_ISLNK(st.st_mode);
  if (entry.isLink && ::fstatat(dir, entry.hostName.c_str(), &st, 0) != 0) st.st_mode = S_IFLNK;
  entry.isDirectory = S_ISDIR(st.st_mode);
  return err::kSuccess;
}

// A name the host takes for this directory or its parent: the walk may have left its text.
bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

// Finds `name` in the host directory `dir` (held open as `dirFd`): the exact spelling first, then
// any case, the first match in the order the host lists them winning. `dirStat`, when given, is
// the directory's status just taken: while its listing is as new, the listing says which names
// are there, and a name that is not costs nothing to look for.
// 0 found, 2 not there (no entry of the exact spelling either, not even a dangling link),
// 5 the directory cannot be searched.
[[nodiscard]] ErrorCode Lookup(int dirFd, const std::string& dir, const std::wstring& name, Entry& entry,
                               DirectoryListings& listings, const struct stat* dirStat = nullptr) {
  const std::string exact = text::ToUtf8(name);
  std::vector<std::string> spellings;
  // A name that does not come back from its host spelling could not be found in a listing.
  const bool known =
      dirStat && text::FromUtf8(exact) == name && listings.Known(dir, *dirStat, name, spellings);
  if (!known || std::find(spellings.begin(), spellings.end(), exact) != spellings.end()) {
    entry.hostName = exact;
    ErrorCode e = StatEntry(dirFd, entry);
    if (e == err::kSuccess || e == err::kAccessDenied) return e;
  }
  if (!known) {
    if (ErrorCode listed = listings.Find(dir, dirFd, name, spellings))
      return listed == err::kAccessDenied ? listed : err::kFileNotFound;
  }
  for (std::string& host : spellings) {
    if (host == exact) continue;
    entry.hostName = std::move(host);
    if (StatEntry(dirFd, entry) == err::kSuccess) return err::kSuccess;
  }
  return err::kFileNotFound;
}

// The names of `rest` ("a/b/c") in order.
std::vector<std::string> SplitNames(const std::string& rest) {
  std::vector<std::string> names;
  for (std::size_t pos = 0; pos < rest.size();) {
    std::size_t slash = rest.find('/', pos);
    if (slash == std::string::npos) slash = rest.size();
    if (slash > pos) names.push_back(rest.substr(pos, slash - pos));
    pos = slash + 1;
  }
  return names;
}

// The entry `rest` below the directory `base`, reached with every name on the way opened without
// following a link. 5 when a name on the way is not (or no longer) a plain directory.
[[nodiscard]] ErrorCode OpenBelow(const std::string& base, const std::string& rest, HostPlace& target) {
  HostPlace at;
  if (OpenHostDirectory(base, at.dir) != err::kSuccess) return err::kAccessDenied;
  at.name = ".";
  for (std::string& name : SplitNames(rest)) {
    if (OpenDirectory(at, at.dir) != err::kSuccess) return err::kAccessDenied;
    at.name = std::move(name);
  }
  target = std::move(at);
  return err::kSuccess;
}

std::string LowerDriveLetter(wchar_t drive) { return std::string(1, static_cast<char>(drive - L'A' + 'a')); }

std::string AbsoluteHostPath(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) p = fs::path(path);
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, void (*)(void*)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// `rest` after `base` when `path` is `base` itself or lies below it; false otherwise.
bool Below(const std::string& path, const std::string& base, std::string& rest) {
  if (base.empty() || path.compare(0, base.size(), base) != 0) return false;
  if (path.size() == base.size()) {
    rest.clear();
    return true;
  }
  if (path[base.size()] != '/') return false;
  rest = path.substr(base.size() + 1);
  return true;
}

std::wstring WindowsName(const std::wstring& root, const std::string& rest) {
  std::wstring out = root + L"\\";
  std::wstring tail = text::FromUtf8(rest);
  for (wchar_t& c : tail)
    if (c == L'/') c = L'\\';
  while (!tail.empty() && tail.back() == L'\\') tail.pop_back();
  return out + tail;
}

// Splits "first/second/rest" into its first `count` names and the rest.
bool TakeNames(const std::string& path, std::size_t count, std::vector<std::string>& names,
               std::string& rest) {
  std::size_t pos = 0;
  names.clear();
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t slash = path.find('/', pos);
    std::string name = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    if (name.empty()) return false;
    names.push_back(name);
    pos = slash == std::string::npos ? path.size() : slash + 1;
  }
  rest = path.substr(std::min(pos, path.size()));
  return true;
}

bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

} // namespace

MachineRoot::MachineRoot(const std::string& hostRoot) : hostRoot_(AbsoluteHostPath(hostRoot)) {
  std::error_code ec;
  fs::create_directories(hostRoot_, ec);
  // A new machine gets the directories that the tool names without creating them.
  if (DriveDirectory(L'C').empty()) {
    fs::create_directories(hostRoot_ + "/drive_c/Windows/System32", ec);
    fs::create_directories(hostRoot_ + "/drive_c/Windows/Temp", ec);
  }
  realRoot_ = RealPath(hostRoot_);

  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd)) currentDirectory_ = ToWindows(cwd);
  if (currentDirectory_.empty()) currentDirectory_ = L"C:\\";
  names_ = std::make_unique<NameParser>(WinPath::Parse(currentDirectory_), kMaxComponent);
}

std::string MachineRoot::DosDevice(wchar_t drive) const {
  return hostRoot_ + "/dosdevices/" + LowerDriveLetter(drive) + ":";
}

std::string MachineRoot::DriveDirectory(wchar_t drive) const {
  const std::string letter = LowerDriveLetter(drive);
  std::string dos = DosDevice(drive);
  if (IsHostDirectory(dos)) return dos;
  std::string plain = hostRoot_ + "/drive_" + letter;
  if (IsHostDirectory(plain)) return plain;
  return {};
}

ErrorCode MachineRoot::MapRoot(const WinPath& path, std::string& hostDir) const {
  if (path.kind == WinPath::Kind::kAbsolute) {
    hostDir = DriveDirectory(path.drive);
    return hostDir.empty() ? err::kPathNotFound : err::kSuccess;
  }
  std::string serverName, shareName;
  if (ErrorCode e = FindShare(path.server, path.share, serverName, shareName)) return e;
  // A share that requires sign-on is closed until some process of the machine connected to it.
  const std::string serverDir = hostRoot_ + "/unc/" + serverName;
  if (network::RequiresSignOn(network::ReadAccounts(serverDir), shareName) &&
      !network::IsConnected(hostRoot_, serverName, shareName))
    return err::kAccessDenied;
  hostDir = serverDir + "/" + shareName;
  return err::kSuccess;
}

bool MachineRoot::IsOpenShare(const std::string& root, const std::string& server,
                              const std::string& share) const {
  // A share is a directory of its server (the server's accounts file is none), and one that asks
  // for sign-on is open only once the machine connected to it, as its Windows name would be.
  const std::string serverDir = root + "/unc/" + server;
  if (!IsHostDirectory(serverDir + "/" + share)) return false;
  return !network::RequiresSignOn(network::ReadAccounts(serverDir), share) ||
         network::IsConnected(hostRoot_, server, share);
}

ErrorCode MachineRoot::FindShare(const std::wstring& serverName, const std::wstring& shareName,
                                 std::string& serverHost, std::string& shareHost) const {
  if (!IsValidName(serverName, false) || !IsValidName(shareName, false)) return err::kInvalidName;
  // "." and ".." (and names that only differ from them by trailing dots and blanks) would step
  // out of unc/ or into it; no server or share is called that.
  if (StripTrailingDotsAndBlanks(serverName).empty()) return err::kBadNetPath;
  if (StripTrailingDotsAndBlanks(shareName).empty()) return err::kBadNetName;
  // unc/ and its servers are the owner's: followed where they link.
  const std::string unc = hostRoot_ + "/unc";
  std::shared_ptr<const Descriptor> uncDir, serverDir;
  Entry server, share;
  if (OpenHostDirectory(unc, uncDir) != err::kSuccess ||
      Lookup(uncDir->get(), unc, serverName, server, listings_) != err::kSuccess || !server.isDirectory)
    return err::kBadNetPath;
  const std::string serverPath = unc + "/" + server.hostName;
  if (OpenDirectory({uncDir, server.hostName}, serverDir, true) != err::kSuccess ||
      Lookup(serverDir->get(), serverPath, shareName, share, listings_) != err::kSuccess ||
      !share.isDirectory)
    return err::kBadNetName;
  serverHost = server.hostName;
  shareHost = share.hostName;
  return err::kSuccess;
}

MachineRoot::Resolved MachineRoot::Resolve(const std::wstring& windowsPath, Links links) const {
  Resolved r;
  if (windowsPath.empty()) {
    r.error = err::kPathNotFound;
    return r;
  }
  if (windowsPath.find(L'\0') != std::wstring::npos) {
    r.error = err::kInvalidName;
    return r;
  }
  NameParser::Parsed parsed = names_->Parse(windowsPath);
  const WinPath& path = parsed.path;
  if (path.kind == WinPath::Kind::kInvalid) {
    r.error = err::kBadPathname;
    return r;
  }
  r.trailingSeparator = path.trailingSeparator;
  const bool lastIsMask = parsed.lastIsMask;
  r.fullPath = std::move(parsed.fullPath);
  if (text::Utf16Length(r.fullPath) > kMaxPath) {
    r.error = err::kPathNotFound;
    return r;
  }
  if (!parsed.namesValid) {
    r.error = err::kInvalidName;
    return r;
  }

  // Names in one directory are resolved again and again (a file's keys, one by one): the
  // directory holding the last component comes from the cache when it can.
  const std::wstring& parentKey = parsed.parentKey;
  DirectoryCache::Entry cached;
  const bool fromCache = !parentKey.empty() && CachedParent(path, parentKey, cached);
  // A directory not cached yet (a plug-in's new one) is walked to from the nearest cached one on
  // its way rather than from the drive.
  std::size_t ancestorDepth = 0;
  DirectoryCache::Entry ancestor;
  if (!fromCache && !parentKey.empty()) ancestorDepth = CachedAncestor(path, parentKey, ancestor);
  if (fromCache) {
    r.hostDrive = cached.hostDrive;
  } else if (ancestorDepth > 0) {
    r.hostDrive = ancestor.hostDrive;
  } else if (ErrorCode e = MapRoot(path, r.hostDrive)) {
    r.error = e;
    return r;
  }
  std::string reached;
  bool passedLink = false;
  Walk(path, lastIsMask, links, r, reached, passedLink, parentKey, fromCache ? &cached : nullptr,
       ancestorDepth > 0 ? &ancestor : nullptr, ancestorDepth);
  // The answer, found or not, must not tell anything about a place off the machine. A walk that
  // met no link below the drive stayed in it by its text; only a link needs the host's answer.
  if (links == Links::kConfined && !r.isRoot && passedLink && r.error != err::kAccessDenied &&
      !StaysOnMachine(reached, r.hostDrive))
    r.error = err::kAccessDenied;
  if (r.error == err::kAccessDenied) r.parentIsFile = false;
  return r;
}

bool MachineRoot::CachedParent(const WinPath& path, const std::wstring& parentKey,
                               DirectoryCache::Entry& entry) const {
  if (!directories_.Find(parentKey, entry)) return false;
  // A drive found in drive_x is found elsewhere once dosdevices maps it; one mapped in dosdevices
  // that is no longer mapped there took the cached directory's path with it.
  const std::string dos = DosDevice(path.drive);
  return entry.dir && (entry.hostDrive == dos || !IsHostDirectory(dos));
}

std::size_t MachineRoot::CachedAncestor(const WinPath& path, const std::wstring& parentKey,
                                        DirectoryCache::Entry& entry) const {
  // parentKey is "X:" and one "\NAME" per directory: the key of the first `depth` of them ends
  // before the separator that starts the next.
  std::size_t end = parentKey.size();
  for (std::size_t depth = path.components.size() - 2; depth > 0; --depth) {
    end = parentKey.rfind(L'\\', end - 1);
    if (end == std::wstring::npos || end < 2) return 0;
    if (CachedParent(path, parentKey.substr(0, end), entry)) return depth;
  }
  return 0;
}

// Looks the components up below the drive or share directory r.hostDrive, below the cached
// directory that holds the last one, or below a cached directory `ancestorDepth` components down. `reached` is the deepest host entry the walk got to: the
// named entry when there is one (a link whose target is missing included), else the directory
// that holds it, or the directory where the walk stopped.
void MachineRoot::Walk(const WinPath& path, bool lastIsMask, Links links, Resolved& r, std::string& reached,
                       bool& passedLink, const std::wstring& parentKey,
                       const DirectoryCache::Entry* cachedParent, const DirectoryCache::Entry* ancestor,
                       std::size_t ancestorDepth) const {
  const std::size_t count = path.components.size();
  std::string dir = r.hostDrive;
  reached = dir;
  std::shared_ptr<const Descriptor> dirFd;
  const DirectoryCache::Entry* start = cachedParent ? cachedParent : ancestor;
  if (start) {
    dir = start->hostDir;
    dirFd = start->dir;
    passedLink = start->passedLink;
    reached = dir;
  } else if (ErrorCode e = OpenHostDirectory(r.hostDrive, dirFd)) {
    r.error = e;
    return;
  }
  if (count == 0) {
    r.hostPath = r.hostParent = dir;
    r.exists = r.isDirectory = r.isRoot = true;
    r.place = r.target = {dirFd, "."};
    return;
  }

  for (std::size_t i = ancestor ? ancestorDepth : 0; !cachedParent && i + 1 < count; ++i) {
    // A plain directory of the exact spelling is the common case, and opening it is looking it up.
    const std::string exact = text::ToUtf8(path.components[i]);
    std::shared_ptr<const Descriptor> plain;
    if (!IsDotName(exact) && OpenDirectory({dirFd, exact}, plain) == err::kSuccess) {
      dirFd = std::move(plain);
      dir += "/" + exact;
      reached = dir;
      continue;
    }
    Entry e;
    ErrorCode found = Lookup(dirFd->get(), dir, path.components[i], e, listings_);
    if (found == err::kFileNotFound || (found == err::kSuccess && !e.isDirectory)) {
      r.error = err::kPathNotFound;
      r.parentIsFile = found == err::kSuccess && i + 2 == count;
      return;
    }
    if (found != err::kSuccess) {
      r.error = found;
      return;
    }
    const bool indirect = e.isLink || IsDotName(e.hostName);
    passedLink = passedLink || indirect;
    const std::string next = dir + "/" + e.hostName;
    if (ErrorCode opened = Descend({dirFd, e.hostName}, next, indirect, links, r.hostDrive, dirFd)) {
      r.error = opened;
      reached = next;
      return;
    }
    dir = next;
    reached = dir;
  }
  // A walk that followed links as the host does may have left the machine: such a directory is
  // never given to a confined name.
  if (!cachedParent && !parentKey.empty() && links == Links::kConfined)
    directories_.Remember(parentKey, {r.hostDrive, dir, passedLink, dirFd, 0, 0});
  r.hostParent = dir;
  r.parentIsRoot = count == 1;

  const std::wstring& last = path.components.back();
  if (!path.trailingSeparator) r.lastName = last;
  if (lastIsMask) {
    r.hasWildcard = true;
    r.hostPath = dir + "/" + text::ToUtf8(last);
    r.place = r.target = {dirFd, text::ToUtf8(last)};
    return;
  }
  const std::wstring lookup = path.trailingSeparator ? last : StripTrailingDotsAndBlanks(last);
  Entry e;
  ErrorCode found =
      Lookup(dirFd->get(), dir, lookup, e, listings_, cachedParent ? &cachedParent->checked : nullptr);
  if (found == err::kSuccess) {
    const bool indirect = e.isLink || IsDotName(e.hostName);
    passedLink = passedLink || indirect;
    r.exists = true;
    r.isDirectory = e.isDirectory;
    r.isLink = e.isLink;
    r.foundName = text::FromUtf8(e.hostName);
    r.hostPath = dir + "/" + e.hostName;
    r.hostStatKnown = !e.isLink;
    r.hostStat = e.st;
    reached = r.hostPath;
    r.place = r.target = {dirFd, e.hostName};
    if (indirect && links == Links::kConfined &&
        FollowLink(r.hostPath, r.hostDrive, r.target) != err::kSuccess)
      r.error = err::kAccessDenied;
  } else if (found == err::kFileNotFound) {
    r.hostPath = dir + "/" + text::ToUtf8(lookup);
    r.place = r.target = {dirFd, text::ToUtf8(lookup)};
    // Not even a dangling link has the name (the lookup saw no entry of it): creating it writes
    // in this directory.
    passedLink = passedLink || IsDotName(r.place.name);
  } else {
    r.error = found;
    passedLink = true;
  }
}

ErrorCode MachineRoot::Descend(const HostPlace& entry, const std::string& hostPath, bool indirect,
                               Links links, const std::string& hostDrive,
                               std::shared_ptr<const Descriptor>& out) const {
  if (!indirect || links == Links::kFollowed) return OpenDirectory(entry, out, indirect);
  HostPlace target;
  if (ErrorCode e = FollowLink(hostPath, hostDrive, target)) return e;
  return OpenDirectory(target, out);
}

ErrorCode MachineRoot::FollowLink(const std::string& hostPath, const std::string& hostDrive,
                                  HostPlace& target) const {
  std::string base, rest;
  if (!Anchor(RealPath(hostPath), hostDrive, base, rest)) return err::kAccessDenied;
  return OpenBelow(base, rest, target);
}

bool MachineRoot::Anchor(const std::string& real, const std::string& hostDrive, std::string& base,
                         std::string& rest) const {
  if (real.empty()) return false;
  base = RealPath(hostDrive);
  if (Below(real, base, rest)) return true;
  std::wstring windowsRoot;
  return DriveOf(real, windowsRoot, base, rest);
}

bool MachineRoot::StaysOnMachine(const std::string& hostPath, const std::string& hostDrive) const {
  std::string base, rest;
  return Anchor(RealPath(hostPath), hostDrive, base, rest);
}

std::wstring MachineRoot::ToWindows(const std::string& hostPath) const {
  std::wstring windowsRoot;
  std::string base, rest;
  return DriveOf(AbsoluteHostPath(hostPath), windowsRoot, base, rest) ? WindowsName(windowsRoot, rest)
                                                                      : std::wstring();
}

bool MachineRoot::DriveOf(const std::string& path, std::wstring& windowsRoot, std::string& base,
                          std::string& rest) const {
  std::vector<std::string> names;
  for (const std::string* root : {&hostRoot_, &realRoot_}) {
    std::string inRoot;
    if (!Below(path, *root, inRoot)) continue;
    if (TakeNames(inRoot, 1, names, rest) && names[0].size() == 7 && names[0].compare(0, 6, "drive_") == 0 &&
        IsLetter(names[0][6])) {
      wchar_t drive = static_cast<wchar_t>(names[0][6] - 'a' + L'A');
      if (DriveDirectory(drive) == hostRoot_ + "/" + names[0]) {
        windowsRoot = {drive, L':'};
        base = *root + "/" + names[0];
        return true;
      }
    }
    if (TakeNames(inRoot, 2, names, rest) && names[0] == "dosdevices" && names[1].size() == 2 &&
        IsLetter(names[1][0]) && names[1][1] == ':') {
      windowsRoot = {static_cast<wchar_t>(names[1][0] - 'a' + L'A'), L':'};
      base = *root + "/dosdevices/" + names[1];
      return true;
    }
    if (TakeNames(inRoot, 3, names, rest) && names[0] == "unc" && IsOpenShare(*root, names[1], names[2])) {
      windowsRoot = L"\\\\" + text::FromUtf8(names[1]) + L"\\" + text::FromUtf8(names[2]);
      base = *root + "/unc/" + names[1] + "/" + names[2];
      return true;
    }
  }
  // A drive linked from dosdevices may live anywhere on the host.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::string link = hostRoot_ + "/dosdevices/" + letter + ":";
    if (!IsHostDirectory(link)) continue;
    base = RealPath(link);
    if (Below(path, base, rest)) {
      windowsRoot = {static_cast<wchar_t>(letter - 'a' + L'A'), L':'};
      return true;
    }
  }
  return false;
}

} // namespace zel::platform::posix
