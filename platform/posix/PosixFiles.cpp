// The file services of the POSIX back end: each call resolves its Windows path in the machine root
// first and takes its Windows error codes from what the resolution found, before the host is
// asked; what the host then reports goes through ErrnoMap. The host is asked about the places the
// resolution holds open (the *at calls), never about a path, which it would look up again.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <strings.h>

#include "platform/Text.h"
#include "platform/Wildcard.h"
#include "platform/posix/DirectorySearch.h"
#include "platform/posix/ErrnoMap.h"
#include "platform/posix/HostAttributes.h"
#include "platform/posix/HostFile.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::platform::posix {
namespace {

using Resolved = MachineRoot::Resolved;

// Resolution errors shared by the calls that name one file or directory: 123 for a mask.
[[nodiscard]] ErrorCode NameError(const Resolved& r) {
  if (r.error) return r.error;
  if (r.hasWildcard) return err::kInvalidName;
  return err::kSuccess;
}

// Of what the name leads to (a link's target).
bool ReadOnlyHostFile(const Resolved& r) {
  struct stat st {};
  return StatPlace(r.target, st) == err::kSuccess && IsReadOnly(st);
}

bool SameHostFile(const HostPlace& a, const HostPlace& b) {
  struct stat sa {
  }, sb{};
  return StatPlace(a, sa) == err::kSuccess && StatPlace(b, sb) == err::kSuccess && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// FindFirstFileW without a wildcard: the one entry of that name.
[[nodiscard]] ErrorCode FindExact(const Resolved& r, std::unique_ptr<FileSearch>& search, FindData& first) {
  if (!r.exists) return err::kFileNotFound;
  first = DescribeEntry(r.target, r.foundName);
  if (r.isLink) first.attributes |= kAttrReparsePoint;
  search = std::make_unique<ListedSearch>(std::vector<FindData>{});
  return err::kSuccess;
}

// Entries that are links off the machine are left out, as every call that names them refuses them.
[[nodiscard]] ErrorCode FindMatches(const MachineRoot& root, const Resolved& r,
                                    std::unique_ptr<FileSearch>& search, FindData& first) {
  std::vector<FindData> entries;
  auto follow = [&](const std::string& name, HostPlace& target) {
    return root.FollowLink(r.hostParent + "/" + name, r.hostDrive, target) == err::kSuccess;
  };
  if (ErrorCode e = ListMatches(r.place.dir, r.lastName, r.parentIsRoot, follow, entries)) return e;
  if (entries.empty()) return err::kFileNotFound;
  first = entries.front();
  entries.erase(entries.begin());
  search = std::make_unique<ListedSearch>(std::move(entries));
  return err::kSuccess;
}

// The owner of a machine root may cap a volume's free space in "<root>/free-space", one line per
// volume ("C: 1048576", "\\SERVER\SHARE 0"), to show the tool a full disk without filling one.
// Lines that do not parse are ignored: the file is the owner's, not a vendor's.
std::optional<std::uint64_t> FreeSpaceCap(const std::string& hostRoot, const std::wstring& volume) {
  std::ifstream file(hostRoot + "/free-space");
  const std::string wanted = text::ToUtf8(volume);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint64_t bytes = 0;
    if (fields >> name >> bytes && ::strcasecmp(name.c_str(), wanted.c_str()) == 0) return bytes;
  }
  return std::nullopt;
}

} // namespace

ErrorCode PosixPlatform::findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                                   FindData& first) {
  search.reset();
  first = FindData{};
  const Resolved r = root_->Resolve(pattern);
  if (r.error) return r.parentIsFile ? err::kDirectory : r.error;
  // An empty last component never matches: 2 when the directory is there, 3 when it is not.
  if (r.isRoot) return err::kFileNotFound;
  if (r.trailingSeparator)
    return !r.exists ? err::kPathNotFound : r.isDirectory ? err::kFileNotFound : err::kDirectory;
  return r.hasWildcard ? FindMatches(*root_, r, search, first) : FindExact(r, search, first);
}

ErrorCode PosixPlatform::copyFile(const std::wstring& source, const std::wstring& destination,
                                  bool failIfExists) {
  // The source is opened first, so its errors win.
  const Resolved from = root_->Resolve(source);
  if (ErrorCode e = NameError(from)) return e;
  if (from.exists && from.isDirectory) return err::kAccessDenied;
  if (!from.exists) return from.trailingSeparator ? err::kPathNotFound : err::kFileNotFound;

  const Resolved to = root_->Resolve(destination);
  if (ErrorCode e = NameError(to)) return e;
  if (!to.exists && (to.trailingSeparator || to.isRoot)) return err::kPathNotFound;
  if (to.exists) {
    if (failIfExists) return err::kFileExists;
    if (to.isDirectory || ReadOnlyHostFile(to)) return err::kAccessDenied;
    if (SameHostFile(from.target, to.target)) return err::kSharingViolation;
  }
  if (to.exists) return CopyHostFile(from.target, to.target);
  return root_->ChangeName(to, [&] { return CopyHostFile(from.target, to.target); });
}

ErrorCode PosixPlatform::deleteFile(const std::wstring& path) {
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  if (!r.exists) return r.trailingSeparator ? err::kPathNotFound : err::kFileNotFound;
  if (r.isDirectory || r.trailingSeparator || ReadOnlyHostFile(r)) return err::kAccessDenied;
  // A link goes as itself.
  return root_->ChangeName(r, [&] {
    return ::unlinkat(r.place.Dir(), r.place.name.c_str(), 0) == 0 ? err::kSuccess : LastHostError();
  });
}

ErrorCode PosixPlatform::createDirectory(const std::wstring& path) {
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  if (r.exists) return err::kAlreadyExists;
  return root_->ChangeName(r, [&] {
    if (::mkdirat(r.place.Dir(), r.place.name.c_str(), 0777) == 0) return err::kSuccess;
    return errno == ENOENT ? err::kPathNotFound : LastHostError();
  });
}

ErrorCode PosixPlatform::removeDirectory(const std::wstring& path) {
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  if (!r.exists) return err::kFileNotFound;
  if (!r.isDirectory) return err::kDirectory;
  if (r.isRoot || ReadOnlyHostFile(r)) return err::kAccessDenied;
  // The process holds its current directory open, so Windows refuses to remove it.
  if (text::EqualsNoCase(r.fullPath, root_->CurrentDirectory())) return err::kSharingViolation;
  // RemoveDirectoryW removes a directory link itself; its target is never emptied or removed.
  return root_->ChangeName(r, [&] {
    const int flags = r.isLink ? 0 : AT_REMOVEDIR;
    if (::unlinkat(r.place.Dir(), r.place.name.c_str(), flags) == 0) return err::kSuccess;
    return errno == EEXIST ? err::kDirNotEmpty : LastHostError();
  });
}

ErrorCode PosixPlatform::getFileAttributes(const std::wstring& path, std::uint32_t& attributes) {
  attributes = kInvalidAttributes;
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  if (!r.exists) return r.trailingSeparator ? err::kPathNotFound : err::kFileNotFound;
  struct stat st {};
  if (ErrorCode e = StatPlace(r.target, st)) return e;
  if (r.trailingSeparator && !S_ISDIR(st.st_mode)) return err::kDirectory;
  attributes = AttributesOf(st);
  return err::kSuccess;
}

ErrorCode PosixPlatform::getDiskFreeSpace(const std::wstring& path, std::uint64_t& freeBytes) {
  freeBytes = 0;
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  // The argument names a directory: a missing one is a missing path.
  if (!r.exists) return err::kPathNotFound;
  if (!r.isDirectory) return err::kDirectory;
  std::shared_ptr<const Descriptor> dir;
  if (ErrorCode e = OpenDirectory(r.target, dir)) return e;
  struct statvfs vfs {};
  if (::fstatvfs(dir->get(), &vfs) != 0) return LastHostError();
  freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
  if (const auto cap = FreeSpaceCap(root_->HostRoot(), WinPath::Parse(r.fullPath).Root()))
    freeBytes = std::min(freeBytes, *cap);
  return err::kSuccess;
}

std::wstring PosixPlatform::systemDirectory() { return L"C:\\Windows\\System32"; }

std::wstring PosixPlatform::windowsDirectory() { return L"C:\\Windows"; }

std::vector<std::wstring> PosixPlatform::SearchPaths(const std::wstring& bareName,
                                                     const wchar_t* defaultExtension) {
  const std::wstring name =
      bareName.find(L'.') == std::wstring::npos ? bareName + defaultExtension : bareName;
  return {systemDirectory() + L"\\" + name, windowsDirectory() + L"\\" + name};
}

// Windows takes the temporary directory from %TMP% / %TEMP% of the user; the emulated machine has
// one fixed temporary directory for every program, so that what the client's setup leaves there
// (zelpreviousplugins.ini) is found by the tool whatever the host environment says.
std::wstring PosixPlatform::tempPath() { return L"C:\\Windows\\Temp\\"; }

std::wstring PosixPlatform::currentDirectory() { return root_->CurrentDirectory(); }

ErrorCode PosixPlatform::openFile(const std::wstring& path, FileMode mode, std::unique_ptr<OpenFile>& file) {
  file.reset();
  const Resolved r = root_->Resolve(path);
  if (ErrorCode e = NameError(r)) return e;
  if (r.isDirectory || r.trailingSeparator) return r.exists ? err::kAccessDenied : err::kPathNotFound;
  const bool creates = mode == FileMode::kCreate || mode == FileMode::kAppend;
  if (!r.exists && !creates) return err::kFileNotFound;
  if (r.exists && mode != FileMode::kRead && ReadOnlyHostFile(r)) return err::kAccessDenied;
  if (r.exists) return OpenHostFile(r.target, mode, file);
  return root_->ChangeName(r, [&] { return OpenHostFile(r.target, mode, file); });
}

} // namespace zel::platform::posix
