// Network connections of the Windows back end: WNetAddConnection3W and WNetCancelConnection2W
// without a local device, and the connected resources listed with WNetOpenEnumW.
#include "platform/win32/Win32Calls.h" // first: the Windows headers below build on it
#include <winnetwk.h>

#include "platform/win32/Win32Platform.h"

namespace zel::platform::win32 {
namespace {

// The user a connection was made as; empty when Windows does not say.
std::wstring UserOf(const wchar_t* remoteName) {
  // A user name longer than 511 characters makes WNetGetUserW fail, and the name is then reported
  // empty.
  wchar_t user[512];
  DWORD length = 512;
  return ::WNetGetUserW(remoteName, user, &length) == NO_ERROR ? std::wstring(user) : std::wstring();
}

} // namespace

ErrorCode Win32Platform::addConnection(const std::wstring& remoteName, const std::wstring& user,
                                       const std::optional<std::wstring>& password, std::uint32_t flags) {
  // NETRESOURCEW takes a non-const string, so a local copy is passed; it lives until the call
  // returns.
  std::wstring remote = remoteName;
  // Zero-initialising leaves lpLocalName and lpProvider null, so no drive letter is mapped and
  // Windows picks the provider.
  NETRESOURCEW resource{};
  resource.dwType = RESOURCETYPE_DISK;
  resource.lpRemoteName = remote.data();
  // A missing password passes null so Windows uses the default one, while an empty string is sent
  // as an explicit empty password; an empty user also passes null.
  return static_cast<ErrorCode>(::WNetAddConnection3W(nullptr, &resource,
                                                      password ? password->c_str() : nullptr,
                                                      user.empty() ? nullptr : user.c_str(), flags));
}

ErrorCode Win32Platform::cancelConnection(const std::wstring& name, std::uint32_t flags, bool force) {
  return static_cast<ErrorCode>(::WNetCancelConnection2W(name.c_str(), flags, force ? TRUE : FALSE));
}

ErrorCode Win32Platform::listConnections(std::vector<Connection>& connections) {
  connections.clear();
  HANDLE enumeration = nullptr;
  DWORD rc = ::WNetOpenEnumW(RESOURCE_CONNECTED, RESOURCETYPE_ANY, 0, nullptr, &enumeration);
  if (rc != NO_ERROR) return static_cast<ErrorCode>(rc);
  std::vector<std::uint8_t> buffer(16384);
  for (;;) {
    // 0xFFFFFFFF asks for as many entries as fit in the buffer.
    DWORD count = 0xFFFFFFFF;
    DWORD size = static_cast<DWORD>(buffer.size());
    rc = ::WNetEnumResourceW(enumeration, &count, buffer.data(), &size);
    if (rc == ERROR_MORE_DATA) {
      // The buffer takes the size Windows asks for if that is larger, or else doubles: 16384 with
      // size 40000 becomes 40000, and with size unchanged becomes 32768.
      buffer.resize(size > buffer.size() ? size : buffer.size() * 2);
      continue;
    }
    // ERROR_NO_MORE_ITEMS ends the loop normally; any other error also stops it.
    if (rc != NO_ERROR) break;
    // The buffer starts with count NETRESOURCEW entries whose strings point into the same buffer,
    // so they are copied before the next call reuses it.
    const auto* resources = reinterpret_cast<const NETRESOURCEW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      if (!resources[i].lpRemoteName) continue;
      connections.push_back({resources[i].lpRemoteName, UserOf(resources[i].lpRemoteName)});
    }
  }
  ::WNetCloseEnum(enumeration);
  // On an error other than ERROR_NO_MORE_ITEMS, the connections gathered so far stay in the vector
  // next to the code.
  return rc == ERROR_NO_MORE_ITEMS ? err::kSuccess : static_cast<ErrorCode>(rc);
}

} // namespace zel::platform::win32
