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
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/Errors.h"
#include "platform/WinPath.h"
#include "platform/posix/DirectoryCache.h"
#include "platform/posix/DirectoryListings.h"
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
    // the way cannot be searched, or (kConfined) when the name
    // is or passes through a symbolic link that leads off the machine.
    ErrorCode error = 0;
    std::string hostPath;    // host path of the whole name (last component as found, or as given
                             // without trailing dots and blanks)
    std::string hostParent;  // host path of the directory that holds the last component
    std::string hostDrive;   // host directory of the drive or share the name is on
    std::wstring lastName;   // the last component as given (trailing dots/blanks kept); empty for
                             // a root and when the path ends with a separator
    std::wstring foundName;  // the last component as the file system keeps it (when it exists)
    std::wstring fullPath;   // the absolute Windows name (last component without trailing dots
                             // and blanks), e.g. "C:\Program Files\x"
    bool exists = false;     // the named file or directory exists
    bool isDirectory = false;
    bool isRoot = false;     // the name is a drive root or a share root
    bool parentIsRoot = false; // the last component lies directly in a drive or share root
    bool parentIsFile = false; // error 3 because the directory holding the last component is a file
    bool trailingSeparator = false; // the path ended with '\' or '/': the named object is the
                                    // directory before it, described by hostPath / exists
    bool hasWildcard = false;// the last component holds * ? < > (then nothing is looked up)
    // What the host said of the named entry while it was looked up (when it exists and is no
    // symbolic link), so that a caller about to ask again need not.
    bool hostStatKnown = false;
    struct stat hostStat {};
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

  // The Windows name of a host path below the root (through a drive or a share), or empty when it
  // lies outside.
  std::wstring ToWindows(const std::string& hostPath) const;

  // The emulated current directory (a Windows path). It starts as the Windows name of the host
  // working directory when that lies inside the root, else "C:\".
  const std::wstring& CurrentDirectory() const { return currentDirectory_; }

  // Runs `change`, which creates or removes the host entry `hostPath` (a resolved name), so that
  // later lookups in its directory know of it without reading the directory again.
  ErrorCode ChangeName(const std::string& hostPath, const std::function<ErrorCode()>& change) const {
    return listings_.ChangeName(hostPath, change);
  }

  // The directory names in unc/ of a server and one of its shares, found without regard to case.
  // Errors: 53 unknown server, 67 unknown share, 123 an invalid name. Sign-on is not checked.
  [[nodiscard]] ErrorCode FindShare(const std::wstring& serverName, const std::wstring& shareName,
                                    std::string& serverHost, std::string& shareHost) const;

private:
  [[nodiscard]] ErrorCode MapRoot(const WinPath& path, std::string& hostDir) const;
  // `passedLink`: the walk met a symbolic link (or a name the host reads as "." or "..").
  // `parentKey`: the cache's name of the directory holding the last component ("" when not cached).
  void Walk(const WinPath& path, bool lastIsMask, Resolved& r, std::string& reached, bool& passedLink,
            const std::wstring& parentKey, const DirectoryCache::Entry* cachedParent) const;
  // The cached directory holding the last component of a drive path, while the drive still maps
  // where it mapped then.
  bool CachedParent(const WinPath& path, const std::wstring& parentKey, DirectoryCache::Entry& entry) const;
  std::string DriveDirectory(wchar_t drive) const;
  std::string DosDevice(wchar_t drive) const;

  std::string hostRoot_;
  std::string realRoot_;          // hostRoot_ with symbolic links resolved
  std::wstring currentDirectory_;
  std::unique_ptr<NameParser> names_;
  mutable DirectoryCache directories_;
  mutable DirectoryListings listings_;
};

} // namespace zel::platform::posix
