// GetPrivateProfileStringW, GetPrivateProfileSectionW and WritePrivateProfileStringW on the
// emulated machine: which file a name means, what a missing or unusable file answers, and the
// parsed files kept by the profile cache. The INI rules themselves live in platform/IniFile.
#include <optional>
#include <string>

#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/WinPath.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/ProfileCache.h"

namespace zel::platform::posix {
namespace {

void Report(ErrorCode* lastError, ErrorCode code) {
  if (lastError) *lastError = code;
}

// Where the profile file of a name lives.
struct ProfileTarget {
  // Set when the name itself is refused: the call answers nothing (0 or FALSE).
  bool refused = false;
  // 0, or why the file cannot be opened (3: its directory is missing, 5: a directory on the way
  // cannot be searched); a read then answers as it does for a file that cannot be opened.
  ErrorCode error = 0;
  // The name, resolved: the file is read and written at resolved.target.
  MachineRoot::Resolved resolved;
  // The file's stat taken while its name was resolved, when it exists.
  std::optional<struct stat> hostStat;
};

ProfileTarget Refused(ErrorCode error) { return {true, error, {}, {}}; }

ProfileTarget Locate(PosixPlatform& sys, const std::wstring& name) {
  // These name a directory, never a file.
  if (name.empty() || name == L"." || name == L"..") return Refused(err::kAccessDenied);
  // A name without any directory part lives in the Windows directory, not the current one.
  MachineRoot::Resolved r =
      sys.root().Resolve(IsBareName(name) ? sys.windowsDirectory() + L"\\" + name : name);
  if (r.error == err::kInvalidName || r.error == err::kBadPathname || r.hasWildcard)
    return Refused(err::kInvalidName);
  if (r.error == err::kPathNotFound && text::Utf16Length(r.fullPath) > MachineRoot::kMaxPath)
    return Refused(err::kPathNotFound);
  // A missing directory, share or server is a file that cannot be opened.
  if (r.error) return {false, r.error, {}, {}};
  if (r.isRoot || r.lastName.empty() || (r.exists && r.isDirectory)) return Refused(err::kAccessDenied);
  std::optional<struct stat> known;
  if (r.hostStatKnown) known = r.hostStat;
  return {false, err::kSuccess, std::move(r), known};
}

} // namespace

std::uint32_t PosixPlatform::getProfileString(const wchar_t* section, const wchar_t* key,
                                              const wchar_t* defaultValue, wchar_t* buffer,
                                              std::uint32_t size, const std::wstring& file,
                                              ErrorCode* lastError) {
  const ProfileTarget target = Locate(*this, file);
  if (target.refused) {
    if (buffer && size > 0) buffer[0] = L'\0';
    Report(lastError, target.error);
    return 0;
  }
  ErrorCode openError = target.error;
  const IniFile* ini = nullptr;
  if (!openError)
    openError = profiles_->Load(
        target.resolved.hostPath, target.resolved.target, [this] { return ansiCodePage(); }, ini,
        target.hostStat ? &*target.hostStat : nullptr);
  if (openError == err::kAccessDenied) {
    if (buffer && size > 0) buffer[0] = L'\0';
    Report(lastError, openError);
    return 0;
  }
  // A file that cannot be opened reads like an empty one: every lookup gives the default.
  const IniFile empty(0, *this);
  ErrorCode callError = 0;
  const std::uint32_t result =
      (ini ? *ini : empty).GetString(section, key, defaultValue, buffer, size, callError);
  Report(lastError, callError ? callError : openError);
  return result;
}

std::uint32_t PosixPlatform::getProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                               const std::wstring& file, ErrorCode* lastError) {
  if (!section || !buffer) {
    Report(lastError, err::kInvalidParameter);
    return 0;
  }
  const ProfileTarget target = Locate(*this, file);
  if (target.refused) {
    if (size > 0) buffer[0] = L'\0';
    Report(lastError, target.error);
    return 0;
  }
  ErrorCode openError = target.error;
  const IniFile* ini = nullptr;
  if (!openError)
    openError = profiles_->Load(
        target.resolved.hostPath, target.resolved.target, [this] { return ansiCodePage(); }, ini,
        target.hostStat ? &*target.hostStat : nullptr);
  const IniFile empty(0, *this);
  ErrorCode callError = 0;
  const std::uint32_t result = (ini ? *ini : empty).GetSection(section, buffer, size, callError);
  Report(lastError, callError ? callError : openError);
  return result;
}

bool PosixPlatform::writeProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                                       const std::wstring& file, ErrorCode* lastError) {
  // Every write is already on disk, so the flush call has nothing to write; it drops the parsed
  // files and, as on Windows, answers FALSE.
  if (!section && !key && !value) {
    profiles_->Flush();
    Report(lastError, err::kSuccess);
    return false;
  }
  if (!section) {
    Report(lastError, err::kFileNotFound);
    return false;
  }
  const ProfileTarget target = Locate(*this, file);
  if (target.refused || target.error) {
    Report(lastError, target.error);
    return false;
  }
  bool created = false;
  auto update = [&] {
    return profiles_->Update(
        target.resolved.hostPath, target.resolved.target, [this] { return ansiCodePage(); },
        [&](IniFile& ini) { return ini.Write(section, key, value); }, created,
        target.hostStat ? &*target.hostStat : nullptr);
  };
  // A file that was not there is created in its directory.
  const ErrorCode error = target.hostStat ? update() : root().ChangeName(target.resolved, update);
  if (error) {
    Report(lastError, error);
    return false;
  }
  // A write that creates the file succeeds and still says "file not found", as Windows does.
  Report(lastError, created ? err::kFileNotFound : err::kSuccess);
  return true;
}

} // namespace zel::platform::posix
