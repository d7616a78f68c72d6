#pragma once
// Use counts of the files that plug-ins lay into places others use too (the System, Core and Shared
// sets and their service sets), kept the way Windows installers keep them: one DWORD per file under
// HKLM\Software\Microsoft\Windows\CurrentVersion\SharedDLLs, named by the file's full path. The
// install adds a use, the uninstall takes one away and deletes the file only when none is left, so
// a file another installed plug-in still counts stays on the PC.
#include <cstdint>
#include <string>

#include "platform/Errors.h"

namespace zel::plugin {

inline constexpr const wchar_t* kSharedDllsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// Adds one use of the file `path` (a full Windows path). Returns the new count, or 0 when it could
// not be written.
std::uint32_t AddSharedUse(const std::wstring& path);

// Whether a use count is kept for `path`.
bool HasSharedUse(const std::wstring& path);

// Whether `path` is on the PC without a use count: whoever put it there (the system, a program
// installed some other way) still uses it. A plug-in that lays it down first counts that user once,
// then its own use, so that its uninstall leaves the file.
// A file that cannot be looked at counts as there (`lookError` gets the error): keeping a file is the
// smaller harm.
bool IsUncountedFile(const std::wstring& path, platform::ErrorCode& lookError);

enum class SharedRelease {
  kUncounted, // no count is kept for the file: it is deleted as before counts existed
  kLastUse,   // this was the last use: the count is gone and the file may be deleted
  kStillUsed, // others still use the file: it stays
};

// Takes one use of `path` away.
SharedRelease ReleaseSharedUse(const std::wstring& path);

} // namespace zel::plugin
