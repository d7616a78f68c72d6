// Dynamic libraries of the POSIX back end: a Windows library path names an ELF shared object in the
// machine root, which keeps its Windows file name (ZELINRES.DLL, zelunpla.dll).
#include "platform/WinPath.h"
#include "platform/posix/LibraryTable.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"

namespace zel::platform::posix {
namespace {

// The host file of an existing library, or "" when there is none. Loading a library is running
// it, so a link to a library off the machine is followed.
std::string LibraryFile(const MachineRoot& root, const std::wstring& windowsPath) {
  MachineRoot::Resolved r = root.Resolve(windowsPath, MachineRoot::Links::kFollowed);
  if (r.error != err::kSuccess || !r.exists || r.isDirectory || r.hasWildcard) return {};
  return r.hostPath;
}

} // namespace

ErrorCode PosixPlatform::loadLibrary(const std::wstring& path, LibraryHandle& library) {
  library = 0;
  if (path.empty()) return err::kModNotFound;
  std::string host;
  if (IsBareName(path)) {
    // A bare name without an extension means a ".dll".
    for (const std::wstring& candidate : SearchPaths(path, L".dll")) {
      host = LibraryFile(root(), candidate);
      if (!host.empty()) break;
    }
  } else {
    host = LibraryFile(root(), path);
  }
  if (host.empty()) return err::kModNotFound;
  return libraries_->Load(host, library);
}

void* PosixPlatform::getProcAddress(LibraryHandle library, const char* name) {
  return libraries_->Symbol(library, name);
}

void PosixPlatform::freeLibrary(LibraryHandle library) { libraries_->Free(library); }

// The resource libraries of this back end are shared objects that export their tables
// (framework/ResourceFormat.h): they are loaded like any library and hold no Windows resources.
ErrorCode PosixPlatform::loadResourceLibrary(const std::wstring& path, LibraryHandle& library) {
  return loadLibrary(path, library);
}

ErrorCode PosixPlatform::loadString(LibraryHandle library, std::uint32_t, std::wstring& text) {
  text.clear();
  return library == 0 ? err::kInvalidHandle : err::kResourceTypeNotFound;
}

ErrorCode PosixPlatform::findResource(LibraryHandle library, std::uint32_t, std::uint32_t,
                                      std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  return library == 0 ? err::kInvalidHandle : err::kResourceTypeNotFound;
}

} // namespace zel::platform::posix
