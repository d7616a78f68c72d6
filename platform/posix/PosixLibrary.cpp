// Dynamic libraries of the POSIX back end: a Windows library path names an ELF shared object in the
// machine root, which keeps its Windows file name (ZELINRES.DLL, zelunpla.dll).
#include "platform/posix/LibraryTable.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::platform::posix {
namespace {

bool IsBareName(const std::wstring& path) {
  return path.find_first_of(L"\\/:") == std::wstring::npos;
}

// The host file of an existing library, or "" when there is none.
std::string HostFile(const MachineRoot& root, const std::wstring& windowsPath) {
  MachineRoot::Resolved r = root.Resolve(windowsPath);
  if (r.error != err::kSuccess || !r.exists || r.isDirectory || r.hasWildcard) return {};
  return r.hostPath;
}

} // namespace

ErrorCode PosixPlatform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  library = 0;
  if (path.empty()) return err::kModNotFound;
  std::string host;
  if (IsBareName(path)) {
    // A bare name without an extension means a ".dll"; it is looked for in the system
    // directory, then in the Windows directory.
    const std::wstring name = path.find(L'.') == std::wstring::npos ? path + L".dll" : path;
    for (const std::wstring& dir : {systemDirectory(), windowsDirectory()}) {
      host = HostFile(root(), dir + L"\\" + name);
      if (!host.empty()) break;
    }
  } else {
    host = HostFile(root(), path);
  }
  if (host.empty()) return err::kModNotFound;
  return libraries_->Load(host, library);
}

void* PosixPlatform::getProcAddress(LibraryHandle library, const char* name) {
  return libraries_->Symbol(library, name);
}

void PosixPlatform::freeLibrary(LibraryHandle library) { libraries_->Free(library); }

} // namespace zel::platform::posix
