// Share mode's sign-on and connection: the client's sign-on library (the built zelunpla.dll in
// the system directory, answered by "signon" response lines) and the emulated host \\SYSTEM1,
// whose VUDEDUR share only TARNUSER may connect to. Every connection result has its log line and
// outcome; the library is freed on every path; what the procedure leaves in the buffers is read
// within their 10 bytes.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "OperationsFixture.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/FaultPlatform.h"
#include "platform/posix/NetworkStore.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;
constexpr char kPassword[] = "Tarn-Pw-1";
const std::string kSignedOn = "0=DspSharehostSignon";
const std::string kSecurity86 = "Security error 86 occurred mounting \\\\SYSTEM1";

// The platform under the operation: faults by rule, and a record of the library and connection
// calls. `procedure`, when set, takes the place of the library's export.
class Recorder : public pf::FaultPlatform {
public:
  using FaultPlatform::FaultPlatform;
  struct Attempt {
    std::wstring remote, user;
    bool withPassword;
    std::uint32_t flags;
  };
  pf::ErrorCode loadLibrary(const std::wstring& path, pf::LibraryHandle& library) override {
    const pf::ErrorCode rc = FaultPlatform::loadLibrary(path, library);
    if (rc == 0 && path.ends_with(L"\\zelunpla.dll")) {
      ++loads;
      signonLibrary = library;
    }
    return rc;
  }
  void freeLibrary(pf::LibraryHandle library) override {
    if (library == signonLibrary) ++frees;
    FaultPlatform::freeLibrary(library);
  }
  void* getProcAddress(pf::LibraryHandle library, const char* name) override {
    if (replaceProcedure && std::string_view(name) == "DspSharehostSignon") return procedure;
    return FaultPlatform::getProcAddress(library, name);
  }
  pf::ErrorCode addConnection(const std::wstring& remote, const std::wstring& user,
                              const std::optional<std::wstring>& password, std::uint32_t flags) override {
    attempts.push_back({remote, user, password.has_value(), flags});
    return FaultPlatform::addConnection(remote, user, password, flags);
  }

  int loads = 0, frees = 0; // of the sign-on library
  pf::LibraryHandle signonLibrary = 0;
  bool replaceProcedure = false;
  void* procedure = nullptr;
  std::vector<Attempt> attempts;
};

// A sign-on procedure that fills both buffers to the brim, without a terminator.
std::int32_t BrimFullSignon(void*, char*, char* userId, char* password, std::int32_t* useDefault) {
  std::memset(userId, 'U', 10);
  std::memset(password, 'P', 10);
  *useDefault = 0;
  return 0;
}

class MapHostShareTest : public OperationsTest {
protected:
  void SetUp() override {
    OperationsTest::SetUp();
    fs::create_directories(root_ / "drive_c/Windows/System32");
    fs::create_symlink(fs::path(ZEL_BIN_DIR) / "zelunpla.dll",
                       root_ / "drive_c/Windows/System32/zelunpla.dll");
    fs::create_directories(root_ / "unc/SYSTEM1/VUDEDUR");
    ASSERT_TRUE(pf::posix::network::SetAccount((root_ / "unc/SYSTEM1").string(), "TARNUSER", kPassword,
                                               {"VUDEDUR"}, true));
    g_strSrcDir = L"\\\\SYSTEM1";
  }

  // Runs the operation with `responses` as the response file.
  bool Map(const std::string& responses) {
    std::ofstream(root_ / "responses.txt") << responses;
    zel::fw::detail::ResetBackendForTesting();
    CzelPluginInstallWizard wizard(MODE_DEPENDENCIES, nullptr);
    const bool mapped = wizard.MapHostShare();
    EXPECT_EQ(recorder_.loads, recorder_.frees) << "the library stays loaded";
    return mapped;
  }
  std::vector<std::wstring> Connected() {
    std::vector<pf::Platform::Connection> connections;
    EXPECT_EQ(Base().listConnections(connections), 0u);
    std::vector<std::wstring> names;
    for (const auto& c : connections) names.push_back(c.remoteName + L" " + c.user);
    return names;
  }

  Recorder recorder_{Base()};
  pf::PlatformOverride use_{recorder_};
};

TEST_F(MapHostShareTest, SignsOnAndConnectsTheShareOfTheHost) {
  EXPECT_TRUE(Map(std::string("signon TARNUSER ") + kPassword + "\n"));
  EXPECT_EQ(LogMessages(), (Lines{kSignedOn}));
  ASSERT_EQ(recorder_.attempts.size(), 1u);
  EXPECT_EQ(recorder_.attempts[0].remote, L"\\\\SYSTEM1\\VUDEDUR");
  EXPECT_EQ(recorder_.attempts[0].user, L"TARNUSER");
  EXPECT_TRUE(recorder_.attempts[0].withPassword);
  EXPECT_EQ(recorder_.attempts[0].flags, 8u);
  EXPECT_EQ(Connected(), (std::vector<std::wstring>{L"\\\\SYSTEM1\\VUDEDUR TARNUSER"}));
  // The dialog was shown the host's name, and the password appears nowhere.
  EXPECT_NE(Transcript().find("  system: \\\\SYSTEM1\n"), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find(kPassword), std::string::npos);
  EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(MapHostShareTest, TheDefaultPasswordConnectsWithTheUserAndNoPassword) {
  EXPECT_TRUE(Map("signon TARNUSER /default\n"));
  ASSERT_EQ(recorder_.attempts.size(), 1u);
  EXPECT_EQ(recorder_.attempts[0].user, L"TARNUSER");
  EXPECT_FALSE(recorder_.attempts[0].withPassword);
  EXPECT_EQ(Connected().size(), 1u);
}

TEST_F(MapHostShareTest, WrongPasswordsShowTheBoxAndSignOnAgainUntilRight) {
  EXPECT_TRUE(Map(std::string("signon TARNUSER wrong1\nsignon TARNUSER wrong2\nsignon TARNUSER ") +
                  kPassword + "\nmessagebox ok\nmessagebox ok\n"));
  EXPECT_EQ(LogMessages(), (Lines{kSignedOn, kSecurity86, kSecurity86}));
  EXPECT_EQ(recorder_.attempts.size(), 3u);
  const Lines boxes = Records("messagebox");
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_NE(Transcript().find("  owner: desktop\n  title: Stratos Plug-in Installation\n"
                              "  text: The user ID or password is not valid for the host system. Sign on "
                              "again with a valid user ID and password.\n  buttons: ok\n"),
            std::string::npos)
      << Transcript();
  // The second dialog starts from the user ID entered before.
  EXPECT_NE(Transcript().find("  user: TARNUSER\n"), std::string::npos);
  EXPECT_EQ(Connected().size(), 1u);
}

TEST_F(MapHostShareTest, CancelledSignOnsStopTheOperation) {
  EXPECT_FALSE(Map("signon cancel\n"));
  EXPECT_EQ(LogMessages(), (Lines{"1=DspSharehostSignon"}));
  EXPECT_TRUE(recorder_.attempts.empty());
  ClearLog();
  EXPECT_FALSE(Map("signon NOBODY pw\nmessagebox ok\nsignon cancel\n"));
  EXPECT_EQ(LogMessages(), (Lines{kSignedOn, "Security error 1326 occurred mounting \\\\SYSTEM1",
                                  "Halden Sharehost signon dialog was cancelled by user."}));
  EXPECT_TRUE(Connected().empty());
}

// Every other connection result: not found stops, anything else lets the scan go on with a trace.
TEST_F(MapHostShareTest, ConnectionResultsAndTheirLogLines) {
  struct Row {
    pf::ErrorCode code;
    bool mapped;
    std::string line;
  };
  const std::string notFound = "The net name or path \\\\SYSTEM1 could not be found.  Error ";
  const std::string goesOn = "The Sharehost share of \\\\SYSTEM1 was not mapped.  Error ";
  const Row rows[] = {
      {67, false, notFound + "67.  Sharehost share could not be mapped."},
      {1203, false, notFound + "1203.  Sharehost share could not be mapped."},
      {53, false, notFound + "53.  Sharehost share could not be mapped."},
      {1219, true, goesOn + "1219.  The scan goes on."},
      {1222, true, goesOn + "1222.  The scan goes on."},
      {1208, true, goesOn + "1208.  The scan goes on."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    ClearLog();
    recorder_.ClearRules();
    recorder_.AddRule({L"addConnection", L"\\\\SYSTEM1\\VUDEDUR", 0, row.code});
    EXPECT_EQ(Map("signon TARNUSER x\n"), row.mapped);
    EXPECT_EQ(LogMessages(), (Lines{kSignedOn, row.line}));
  }
}

TEST_F(MapHostShareTest, AnExistingConnectionLogsNothingMore) {
  ASSERT_EQ(Base().addConnection(L"\\\\SYSTEM1\\VUDEDUR", L"TARNUSER", std::wstring(L"Tarn-Pw-1"), 0), 0u);
  EXPECT_TRUE(Map("signon TARNUSER /default\n"));
  EXPECT_EQ(LogMessages(), (Lines{kSignedOn}));
}

// The wizard ends the share connection after the install only when this run made it; a
// connection the user had before stays, and a second cancel does nothing.
TEST_F(MapHostShareTest, OnlyTheConnectionThisRunMadeIsCancelled) {
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "connected before the run" : "connected by the run");
    if (before) {
      ASSERT_EQ(Base().addConnection(L"\\\\SYSTEM1\\VUDEDUR", L"TARNUSER", std::wstring(L"Tarn-Pw-1"), 0),
                0u);
    }
    std::ofstream(root_ / "responses.txt") << "signon TARNUSER /default\n";
    zel::fw::detail::ResetBackendForTesting();
    CzelPluginInstallWizard wizard(MODE_DEPENDENCIES, nullptr);
    const std::uint32_t cancels = recorder_.Calls(L"cancelConnection");
    ASSERT_TRUE(wizard.MapHostShare());
    EXPECT_EQ(wizard.MadeShareConnection(), !before);
    wizard.CancelShareConnection();
    wizard.CancelShareConnection();
    EXPECT_FALSE(wizard.MadeShareConnection());
    EXPECT_EQ(recorder_.Calls(L"cancelConnection") - cancels, before ? 0u : 1u);
    EXPECT_EQ(Connected().size(), before ? 1u : 0u);
    ASSERT_EQ(Base().cancelConnection(L"\\\\SYSTEM1\\VUDEDUR", 0, true), before ? 0u : 2250u);
  }
}

TEST_F(MapHostShareTest, WithoutTheLibraryOrItsProcedure) {
  fs::remove(root_ / "drive_c/Windows/System32/zelunpla.dll");
  EXPECT_FALSE(Map(""));
  EXPECT_EQ(
      LogMessages(),
      (Lines{"Unable to load the Server Sign On library C:\\Windows\\System32\\zelunpla.dll, rc= 126"}));

  ClearLog();
  fs::create_symlink(fs::path(ZEL_BIN_DIR) / "zelunpla.dll", root_ / "drive_c/Windows/System32/zelunpla.dll");
  recorder_.replaceProcedure = true;
  EXPECT_TRUE(Map(""));
  EXPECT_EQ(LogMessages(), (Lines{"Unable to get address to call Server Sign On procedure"}));
  EXPECT_EQ(recorder_.frees, 1);
  EXPECT_TRUE(recorder_.attempts.empty());
}

// The loaded library calls the same platform as the tool: a fault set here reaches its
// conversion of the user ID, and its dialog asks again.
TEST_F(MapHostShareTest, FaultsReachTheLoadedLibrary) {
  recorder_.AddRule({L"wideCharToMultiByte", L"BADUSER", 0, 87});
  EXPECT_TRUE(Map(std::string("signon BADUSER x\nsignon TARNUSER ") + kPassword + "\n"));
  EXPECT_NE(Transcript().find("  reason: The user ID must be at most 9 characters of code page 1252.\n"),
            std::string::npos)
      << Transcript();
  ASSERT_EQ(recorder_.attempts.size(), 1u);
  EXPECT_EQ(recorder_.attempts[0].user, L"TARNUSER");
}

// A procedure that leaves no terminator: the user ID is its 10 bytes, never more.
TEST_F(MapHostShareTest, BuffersWithoutATerminatorAreReadWithinTheirSize) {
  recorder_.replaceProcedure = true;
  recorder_.procedure = reinterpret_cast<void*>(&BrimFullSignon);
  recorder_.AddRule({L"addConnection", L"*", 0, 1208});
  EXPECT_TRUE(Map(""));
  ASSERT_EQ(recorder_.attempts.size(), 1u);
  EXPECT_EQ(recorder_.attempts[0].user, std::wstring(10, L'U'));
}

} // namespace
} // namespace operations_test
