// Share mode's first step: sign the user on to the host through the client's sign-on library and
// connect the host's VUDEDUR share, so that the scan can read it.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/Framework.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/Platform.h"
#include "platform/Secret.h"
#include "platform/Text.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace {

namespace pf = zel::platform;

constexpr std::uint32_t CONNECT_INTERACTIVE = 8;
constexpr wchar_t kLibraryName[] = L"\\zelunpla.dll";
constexpr char kProcedureName[] = "DspSharehostSignon";
constexpr wchar_t kShareName[] = L"\\VUDEDUR";
constexpr std::size_t kBufferSize = 10;

// The client's sign-on procedure. Its callers were written for five 32-bit arguments; on a 64-bit
// host the window handle and the four pointers are 64 bits wide, the result stays 32 bits.
using SignonProcedure = std::int32_t (*)(void* window, char* systemName, char* userId, char* password,
                                         std::int32_t* useDefaultPassword);

// The sign-on library, freed when the operation leaves by whatever path.
class LoadedLibrary {
public:
  explicit LoadedLibrary(std::uintptr_t handle) : handle_(handle) {}
  ~LoadedLibrary() { zel::fw::FreeLibrary(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  std::uintptr_t Handle() const { return handle_; }

private:
  std::uintptr_t handle_;
};

// What the sign-on procedure fills in, zero-filled once and kept across sign-ons so that the
// dialog shows the last user ID again. The password does not outlive the operation.
struct SignonBuffers {
  std::array<char, kBufferSize> userId{};
  std::array<char, kBufferSize> password{};
  std::int32_t useDefaultPassword = 0;
  SignonBuffers() = default;
  ~SignonBuffers() { pf::SecureZero(password.data(), password.size()); }
  SignonBuffers(const SignonBuffers&) = delete;
  SignonBuffers& operator=(const SignonBuffers&) = delete;
};

// A buffer's text up to its terminator; all 10 bytes when the procedure left none.
std::string_view TextOf(const std::array<char, kBufferSize>& buffer) {
  const void* end = std::memchr(buffer.data(), '\0', buffer.size());
  return {buffer.data(),
          end ? static_cast<std::size_t>(static_cast<const char*>(end) - buffer.data()) : buffer.size()};
}

// One sign-on of the user to the host, and the connection of its share under those credentials.
class HostShareMapping {
public:
  HostShareMapping(const Clogger& log, SignonProcedure signon, const std::wstring& title)
      : log_(log), signon_(signon), title_(title), codePage_(pf::Sys().ansiCodePage()) {}

  // Converts the host's name for the procedure; false, logged, when it cannot be.
  bool Prepare() {
    if (const pf::ErrorCode rc = pf::Sys().wideCharToMultiByte(codePage_, g_strSrcDir, systemName_))
      return Unconverted(rc);
    return true;
  }

  // The procedure's result: 0 when the user signed on.
  std::int32_t SignOn() {
    // A fresh copy each time: the procedure may write into what it is given.
    std::string name = systemName_;
    return signon_(nullptr, name.data(), buffers_.userId.data(), buffers_.password.data(),
                   &buffers_.useDefaultPassword);
  }

  // Connects until the connection is made, the host is not found or the user gives up.
  bool Connect() {
    while (true) {
      pf::ErrorCode rc = 0;
      if (!TryConnection(rc)) return false;
      switch (rc) {
      case pf::err::kInvalidPassword:
      case pf::err::kLogonFailure:
      case pf::err::kNetworkAccessDenied:
        log_.Log(L"Security error %d occurred mounting %s", static_cast<int>(rc), g_strSrcDir);
        zel::fw::MessageBox(zel::fw::kDesktop,
                            zel::fw::resources::LoadString(IDS_SIGNON_NOT_VALID) +
                                zel::fw::resources::LoadString(IDS_SIGNON_AGAIN),
                            title_, zel::fw::Buttons::kOk);
        if (SignOn() != 0) {
          log_.Log(L"Halden Sharehost signon dialog was cancelled by user.");
          return false;
        }
        break;
      case pf::err::kBadNetName:
      case pf::err::kNoNetOrBadPath:
      case pf::err::kBadNetPath:
        log_.Log(L"The net name or path %s could not be found.  Error %d.  Sharehost share could "
                 L"not be mapped.",
                 g_strSrcDir, static_cast<int>(rc));
        return false;
      case pf::err::kSuccess: connected_ = true; return true;
      default:
        // The scan goes on with whatever access the user has; the reason must not be lost.
        log_.Log(L"The Sharehost share of %s was not mapped.  Error %d.  The scan goes on.", g_strSrcDir,
                 static_cast<int>(rc));
        return true;
      }
    }
  }

  // Whether the last attempt made or found the connection (result 0).
  bool Connected() const { return connected_; }

private:
  // One connection attempt with the buffers' entries; false, logged, when they cannot be read.
  bool TryConnection(pf::ErrorCode& result) {
    std::wstring user;
    std::optional<std::wstring> password;
    if (const pf::ErrorCode rc = pf::Sys().multiByteToWideChar(codePage_, TextOf(buffers_.userId), user))
      return Unconverted(rc);
    if (buffers_.useDefaultPassword == 0) {
      password.emplace();
      if (const pf::ErrorCode rc =
              pf::Sys().multiByteToWideChar(codePage_, TextOf(buffers_.password), *password)) {
        pf::Wipe(*password);
        return Unconverted(rc);
      }
    }
    result = pf::Sys().addConnection(g_strSrcDir + kShareName, user, password, CONNECT_INTERACTIVE);
    if (password) pf::Wipe(*password);
    return true;
  }

  bool Unconverted(pf::ErrorCode rc) {
    log_.Log(L"The Sharehost sign-on of %s cannot be converted with code page %u, rc= %u", g_strSrcDir,
             codePage_, rc);
    return false;
  }

  const Clogger& log_;
  SignonProcedure signon_;
  const std::wstring& title_;
  std::uint32_t codePage_;
  std::string systemName_;
  SignonBuffers buffers_;
  bool connected_ = false;
};

// Whether `remoteName` is connected already (a connection the user made before this run, which the
// platform answers with 0 again when it is made a second time). A listing that fails counts as no.
bool IsConnected(const std::wstring& remoteName) {
  std::vector<pf::Platform::Connection> connections;
  if (pf::Sys().listConnections(connections) != pf::err::kSuccess) return false;
  for (const pf::Platform::Connection& connection : connections) {
    if (zel::text::EqualsNoCase(connection.remoteName, remoteName)) return true;
  }
  return false;
}

} // namespace

bool CzelPluginInstallWizard::MapHostShare() {
  const std::wstring libraryPath = pf::Sys().systemDirectory() + kLibraryName;
  std::uint32_t loadError = 0;
  const LoadedLibrary library(zel::fw::LoadLibrary(libraryPath, &loadError));
  if (library.Handle() == 0) {
    Log(L"Unable to load the Server Sign On library %s, rc= %u", libraryPath, loadError);
    return false;
  }
  const auto signon =
      reinterpret_cast<SignonProcedure>(pf::Sys().getProcAddress(library.Handle(), kProcedureName));
  if (signon == nullptr) {
    Log(L"Unable to get address to call Server Sign On procedure");
    return true;
  }
  HostShareMapping mapping(*this, signon, GetTitle());
  if (!mapping.Prepare()) return false;
  const std::int32_t result = mapping.SignOn();
  Log(L"%u=DspSharehostSignon", static_cast<std::uint32_t>(result));
  if (result != 0) return false;
  const bool existed = IsConnected(g_strSrcDir + kShareName);
  const bool scan = mapping.Connect();
  m_bMadeShareConnection = mapping.Connected() && !existed;
  return scan;
}

void CzelPluginInstallWizard::CancelShareConnection() {
  if (!m_bMadeShareConnection) return;
  m_bMadeShareConnection = false;
  // Nothing to report: a connection that is gone already is what was wanted.
  (void)pf::Sys().cancelConnection(g_strSrcDir + kShareName, 0, true);
}
