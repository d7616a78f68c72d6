#pragma once
// Maps the Windows names of the emulated machine onto host paths below the machine root:
//   drive X:          -> <root>/dosdevices/x: when that exists (usually a symbolic link), else <root>/drive_x
//   \\SERVER\SHARE\.. -> <root>/unc/SERVER/SHARE/...
// Every existing component is found without regard to case (the server and share names too); a
// name that does not exist yet keeps the case it was given. ".." never leaves its drive or share.
//
// Confinement is by text: a host path is always built as <drive or share directory>/<names looked
// up in it>, and no name can hold a separator. Symbolic links are confined too, because a drive's
// or share's contents may come from a vendor: below a drive or share a link is followed only when
// its target has a Windows name on this machine (lies on one of its drives or shares). A name that
// is or passes through any other link fails with 5 (access denied), as does a link whose target is
// missing; a directory search leaves such entries out. The drive and share directories themselves
// (dosdevices/x: linked anywhere on the host) are the owner's and followed. Starting a program and
// loading a library may follow any link (Links::kFollowed): running it is the job, and the owner
// links the programs of C:\Windows to the host's builds.
//
// The check and the use are one walk: each name is looked up in the directory the walk holds open
// and the walk goes on in it opened with O_NOFOLLOW, so a directory swapped for a link after it was
// looked at is refused (5) rather than followed. A link the check allows is followed to the place
// its real path named when it was checked, walked down from that drive's or share's own directory
// the same way. The file calls then act on the open directory the walk ended in (Resolved::place,
// Resolved::target) with the *at calls; the host path strings are for showing and for the calls
// that may follow links.
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "platform/WinPath.h"
#include "platform/posix/DirectoryCache.h"
#include "platform/posix/DirectoryListings.h"
#include "platform/posix/HostFile.h"
#include "platform/posix/NameParser.h"

namespace zel::platform::posix {

class MachineRoot {
public:
  // Longest full path accepted (MAX_PATH less its terminating NUL), in UTF-16 code units; longer
  // names fail with 3, as on a Windows without long-path support.
  static constexpr std::size_t kMaxPath = 259;
  // Longest single component (NTFS); longer ones fail with 123.
  static constexpr std::size_t kMaxComponent = 255;

  // `hostRoot` is created when it does not exist, and drive_c in it when drive C: is not mapped,
  // with C:\Windows\System32 and C:\Windows\Temp.
  explicit MachineRoot(const std::string& hostRoot);

  // The machine root as an absolute host path.
  const std::string& HostRoot() const { return hostRoot_; }

  struct Resolved {
    // 0 when every directory on the way exists (the last component may still be missing);
    // 3 when a directory on the way is missing or is a file, the drive is not mapped or the path
    // is too long; 53 / 67 when the UNC server / share is unknown; 123 for an invalid name
    // (NUL or control characters, ':' '"' '|', an over-long component, a wildcard before the last
    // component); 161 when the path cannot be made absolute (a UNC name without its share, such as
    // "\\Server"). 5 when the share requires sign-on and is not connected, when a directory on
    // the way cannot be searched or became something else (a link) while the walk went through it,
    // or (kConfined) when the name is or passes through a symbolic link that leads off the machine.
    ErrorCode error = 0;
    std::string hostPath;   // host path of the whole name (last component as found, or as given
                            // without trailing dots and blanks)
    std::string hostParent; // host path of the directory that holds the last component
    std::string hostDrive;  // host directory of the drive or share the name is on
    std::wstring lastName;  // the last component as given (trailing dots/blanks kept); empty for
                            // a root and when the path ends with a separator
    std::wstring foundName; // the last component as the file system keeps it (when it exists)
    std::wstring fullPath;  // the absolute Windows name (last component without trailing dots
                            // and blanks), e.g. "C:\Program Files\x"
    bool exists = false;    // the named file or directory exists
    bool isDirectory = false;
    bool isRoot = false;            // the name is a drive root or a share root
    bool parentIsRoot = false;      // the last component lies directly in a drive or share root
    bool parentIsFile = false;      // error 3 because the directory holding the last component is a file
    bool trailingSeparator = false; // the path ended with '\' or '/': the named object is the
                                    // directory before it, described by hostPath / exists
    bool hasWildcard = false;       // the last component holds * ? < > (then nothing is looked up)
    // What the host said of the named entry while it was looked up (when it exists and is no
    // symbolic link), so that a caller about to ask again need not.
    bool hostStatKnown = false;
    struct stat hostStat {};
    // Where the call acts (set when error is 0): `place` is the entry as named (the link itself for a
    // link; "." in the drive's or share's directory for a root; the name as given when it does not
    // exist), `target` what it leads to (where a link led when it was checked; else `place`). With
    // kConfined, no link but the checked ones was followed to reach either.
    HostPlace place;
    HostPlace target;
    bool isLink = false; // the named entry is a symbolic link
  };

  // Whether a symbolic link below a drive or share may lead off the machine (see above).
  enum class Links { kConfined, kFollowed };

  // Resolves a Windows path: absolute (X:\..., \\SERVER\SHARE\...), drive-relative (X:dir),
  // root-relative (\dir) or relative to the current directory. The empty path gives 3; with
  // kConfined, a name that is or passes through a link leading off the machine gives 5.
  Resolved Resolve(const std::wstring& windowsPath, Links links = Links::kConfined) const;

  // Whether `hostPath`, with every symbolic link in it resolved, lies in `hostDrive` (the drive or
  // share directory it was named through) or has a Windows name on this machine; false for a link
  // whose target is missing. The confinement test of Resolve.
  bool StaysOnMachine(const std::string& hostPath, const std::string& hostDrive) const;

  // Where the link (or a name the host reads as "." or "..") `hostPath` leads, when StaysOnMachine
  // allows it: its real path is walked down from the directory of the drive or share it lies on,
  // each name opened without following a link, and `target` is the last name in the directory
  // reached. 5 when the link is refused or a name on the way has changed since.
  [[nodiscard]] ErrorCode FollowLink(const std::string& hostPath, const std::string& hostDrive,
                                     HostPlace& target) const;

  // The Windows name of a host path below the root (through a drive or a share), or empty when it
  // lies outside.
  std::wstring ToWindows(const std::string& hostPath) const;

  // The emulated current directory (a Windows path). It starts as the Windows name of the host
  // working directory when that lies inside the root, else "C:\".
  const std::wstring& CurrentDirectory() const { return currentDirectory_; }

  // Runs `change`, which creates or removes the entry `r.place` of a name resolved without error,
  // so that later lookups in its directory know of it without reading the directory again.
  ErrorCode ChangeName(const Resolved& r, const std::function<ErrorCode()>& change) const {
    return listings_.ChangeName(r.hostParent, r.place, change);
  }

  // The directory names in unc/ of a server and one of its shares, found without regard to case.
  // Errors: 53 unknown server, 67 unknown share, 123 an invalid name. Sign-on is not checked.
  [[nodiscard]] ErrorCode FindShare(const std::wstring& serverName, const std::wstring& shareName,
                                    std::string& serverHost, std::string& shareHost) const;

private:
  [[nodiscard]] ErrorCode MapRoot(const WinPath& path, std::string& hostDir) const;
  // `passedLink`: the walk met a symbolic link (or a name the host reads as "." or "..").
  // `parentKey`: the cache's name of the directory holding the last component ("" when not cached).
  // `ancestor`: a cached directory `ancestorDepth` components down the way, to walk on from.
  void Walk(const WinPath& path, bool lastIsMask, Links links, Resolved& r, std::string& reached,
            bool& passedLink, const std::wstring& parentKey, const DirectoryCache::Entry* cachedParent,
            const DirectoryCache::Entry* ancestor = nullptr, std::size_t ancestorDepth = 0) const;
  // Opens the directory `name` of `dir` (host path `hostPath`) that the walk goes on in. `indirect`:
  // the entry is a link or a dot name, followed as FollowLink says (kConfined) or as the host does.
  [[nodiscard]] ErrorCode Descend(const HostPlace& entry, const std::string& hostPath, bool indirect,
                                  Links links, const std::string& hostDrive,
                                  std::shared_ptr<const Descriptor>& out) const;
  // The directory of the drive or share that the real path `real` lies on (`hostDrive` first), as a
  // real path, and the rest of `real` below it; false when no drive or share shows it.
  bool Anchor(const std::string& real, const std::string& hostDrive, std::string& base,
              std::string& rest) const;
  // The Windows name of the drive or share that the absolute host path `path` lies on, the host
  // directory of it as `path` spells it, and the rest of `path` below it.
  // Whether <root>/unc/<server>/<share> is a share a name on the machine may lead into.
  bool IsOpenShare(const std::string& root, const std::string& server, const std::string& share) const;
  bool DriveOf(const std::string& path, std::wstring& windowsRoot, std::string& base,
               std::string& rest) const;
  // The cached directory holding the last component of a drive path, while the drive still maps
  // where it mapped then.
  bool CachedParent(const WinPath& path, const std::wstring& parentKey, DirectoryCache::Entry& entry) const;
  // The depth (in components) of the deepest cached directory above the one holding the last
  // component, with its entry; 0 when none of them is cached.
  std::size_t CachedAncestor(const WinPath& path, const std::wstring& parentKey,
                             DirectoryCache::Entry& entry) const;
  std::string DriveDirectory(wchar_t drive) const;
  std::string DosDevice(wchar_t drive) const;

  std::string hostRoot_;
  std::string realRoot_; // hostRoot_ with symbolic links resolved
  std::wstring currentDirectory_;
  std::unique_ptr<NameParser> names_;
  mutable DirectoryCache directories_;
  mutable DirectoryListings listings_;
};

} // namespace zel::platform::posix
