// The network calls on a machine whose server SYSTEM1 requires sign-on for DATA and ADMIN and
// leaves PUBLIC open, and whose server OPEN keeps no accounts: the codes of adding and cancelling
// connections, file access to a sign-on share, connections seen by a later process, and that no
// password is kept in clear.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/FaultPlatform.h"
#include "platform/Platform.h"
#include "platform/posix/NetworkStore.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

// Both are plain ASCII so that Wide widens them exactly. They are searched for verbatim in
// AllStoredBytes, and they must differ so that BOSS's password given for TARNUSER can be refused.
constexpr const char* kTarnPassword = "s3cret-Tarn!";
constexpr const char* kBossPassword = "boss-Pw-42";

// A backend for the contract: tests set up servers, shares, accounts and files through it and
// reach the platform under test through Sys.
struct Machine {
  virtual ~Machine() = default;
  virtual Platform& Sys() = 0;
  // A second process of the same machine.
  virtual std::unique_ptr<Platform> LaterProcess() = 0;
  virtual void AddShare(const std::string& server, const std::string& share) = 0;
  // `trustsLogon`: the account of the machine's logon user, whose session the server trusts.
  virtual void AddAccount(const std::string& server, const std::string& user, const std::string& password,
                          const std::vector<std::string>& shares, bool trustsLogon = false) = 0;
  virtual void PutFile(const std::string& server, const std::string& share, const std::string& name) = 0;
  // Every byte the machine keeps, for the search of a clear password.
  virtual std::string AllStoredBytes() = 0;
};

// The whole machine lives under one temporary directory, and a share is the host directory
// root/unc/<server>/<share>. The platform member is declared after root so that root exists when
// the platform is built from its path.
struct PosixMachine : Machine {
  zel::test::TempDir root;
  posix::PosixPlatform platform{root.Path()};
  Platform& Sys() override { return platform; }
  // A fresh PosixPlatform over the same root stands for a later process, so any connection it sees
  // must have come through the root.
  std::unique_ptr<Platform> LaterProcess() override {
    return std::make_unique<posix::PosixPlatform>(root.Path());
  }
  std::string ServerDir(const std::string& server) const { return root.Path() + "/unc/" + server; }
  void AddShare(const std::string& server, const std::string& share) override {
    fs::create_directories(ServerDir(server) + "/" + share);
  }
  void AddAccount(const std::string& server, const std::string& user, const std::string& password,
                  const std::vector<std::string>& shares, bool trustsLogon) override {
    // ASSERT_TRUE in a void helper returns from AddAccount only. The failure is still recorded
    // against the test.
    ASSERT_TRUE(posix::network::SetAccount(ServerDir(server), user, password, shares, trustsLogon));
  }
  void PutFile(const std::string& server, const std::string& share, const std::string& name) override {
    // The temporary stream writes four bytes and is closed at the end of the statement, before the
    // test goes on.
    std::ofstream(ServerDir(server) + "/" + share + "/" + name) << "data";
  }
  // Concatenates every regular file under the root, read in binary, so a search finds a string in
  // any one of them; other entries are skipped.
  std::string AllStoredBytes() override {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(root.Path())) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
};

// PrintTo lets gtest show a backend by its name in messages.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<Machine>()> make;
};

void PrintTo(const Backend& backend, std::ostream* os) { *os << backend.name; }

class NetworkContract : public ::testing::TestWithParam<Backend> {
protected:
  // Runs before each test on a new machine. On SYSTEM1, TARNUSER may use DATA and BOSS may use
  // DATA and ADMIN, and no account lists PUBLIC. OPEN has only PUB and no accounts.
  void SetUp() override {
    machine_ = GetParam().make();
    for (const char* share : {"DATA", "ADMIN", "PUBLIC"}) machine_->AddShare("SYSTEM1", share);
    machine_->AddShare("OPEN", "PUB");
    machine_->AddAccount("SYSTEM1", "TARNUSER", kTarnPassword, {"DATA"});
    machine_->AddAccount("SYSTEM1", "BOSS", kBossPassword, {"DATA", "ADMIN"});
    machine_->PutFile("SYSTEM1", "DATA", "file.txt");
    machine_->PutFile("SYSTEM1", "PUBLIC", "open.txt");
  }

  Platform& P() { return machine_->Sys(); }
  // The flags are always 0; only the returned code is checked.
  ErrorCode Connect(Platform& p, const std::wstring& remote, const std::wstring& user,
                    const std::optional<std::wstring>& password) {
    return p.addConnection(remote, user, password, 0);
  }
  // Only the code counts; the attribute value is discarded.
  ErrorCode Attributes(Platform& p, const std::wstring& path) {
    std::uint32_t attributes = 0;
    return p.getFileAttributes(path, attributes);
  }

  std::unique_ptr<Machine> machine_;
};

// Widens each byte to one wchar_t by value, which gives the right text only for ASCII input.
std::wstring Wide(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// The steps share one platform, so each result depends on the connections left by the steps before
// it.
TEST_P(NetworkContract, AddAndCancelCodes) {
  struct Step {
    bool add;
    const wchar_t* remote;
    const wchar_t* user;
    std::optional<std::wstring> password;
    ErrorCode code;
  };
  const std::wstring tarn = Wide(kTarnPassword), boss = Wide(kBossPassword);
  // The rejections follow a fixed order of checks. An unknown server gives kBadNetPath before the
  // share is looked at, then a bad share name or form gives kBadNetName, then an unknown or empty
  // user gives kLogonFailure. A wrong, missing or other user's password gives kInvalidPassword,
  // and only a valid sign-on without rights to the share gives kNetworkAccessDenied. A user name
  // carrying tabs and a newline is refused even at OPEN.
  const Step steps[] = {
      {true, L"\\\\NOSUCH\\DATA", L"TARNUSER", tarn, err::kBadNetPath},
      {true, L"\\\\SYSTEM1\\NOSUCH", L"TARNUSER", tarn, err::kBadNetName},
      {true, L"\\\\SYSTEM1\\.accounts", L"TARNUSER", tarn, err::kBadNetName},
      {true, L"\\\\SYSTEM1\\DATA\\sub", L"TARNUSER", tarn, err::kBadNetName},
      {true, L"C:\\", L"TARNUSER", tarn, err::kBadNetName},
      {true, L"\\\\SYSTEM1\\DATA", L"NOBODY", tarn, err::kLogonFailure},
      {true, L"\\\\OPEN\\PUB", L"X\tY\nOPEN\tPUB\tZ", std::nullopt, err::kLogonFailure},
      {true, L"\\\\SYSTEM1\\DATA", L"", std::nullopt, err::kLogonFailure},
      {true, L"\\\\SYSTEM1\\DATA", L"TARNUSER", L"wrong", err::kInvalidPassword},
      {true, L"\\\\SYSTEM1\\DATA", L"TARNUSER", std::nullopt, err::kInvalidPassword},
      {true, L"\\\\SYSTEM1\\DATA", L"TARNUSER", boss, err::kInvalidPassword},
      {true, L"\\\\SYSTEM1\\ADMIN", L"TARNUSER", tarn, err::kNetworkAccessDenied},
      {false, L"\\\\SYSTEM1\\DATA", nullptr, std::nullopt, err::kNotConnected},
      {true, L"\\\\system1\\data\\", L"tarnuser", tarn, err::kSuccess},
      {true, L"\\\\SYSTEM1\\DATA", L"TARNUSER", tarn, err::kSuccess},
      {true, L"\\\\SYSTEM1\\ADMIN", L"BOSS", boss, err::kSessionCredentialConflict},
      {true, L"\\\\SYSTEM1\\PUBLIC", L"", std::nullopt, err::kSuccess},
      {true, L"\\\\OPEN\\PUB", L"", std::nullopt, err::kSuccess},
      {false, L"\\\\SYSTEM1\\DATA", nullptr, std::nullopt, err::kSuccess},
      {false, L"\\\\SYSTEM1\\DATA", nullptr, std::nullopt, err::kNotConnected},
      {false, L"\\\\SYSTEM1\\PUBLIC", nullptr, std::nullopt, err::kSuccess},
      {true, L"\\\\SYSTEM1\\ADMIN", L"BOSS", boss, err::kSuccess},
      {false, L"\\\\NOSUCH\\DATA", nullptr, std::nullopt, err::kNotConnected},
      {false, L"X:", nullptr, std::nullopt, err::kNotConnected},
  };
  // On failure, the streamed text names the step.
  for (const Step& step : steps) {
    const ErrorCode code = step.add ? Connect(P(), step.remote, step.user, step.password)
                                    : P().cancelConnection(step.remote, 0, false);
    EXPECT_EQ(code, step.code) << (step.add ? "add " : "cancel ") << text::ToUtf8(step.remote);
  }
  // Trace: TARNUSER's DATA connection is added twice, once in lower case with a trailing
  // separator, and then cancelled once. BOSS is refused ADMIN while TARNUSER's session stands and
  // succeeds after the DATA and PUBLIC cancels. What remains is OPEN\PUB and SYSTEM1\ADMIN.
  std::vector<Platform::Connection> connections;
  ASSERT_EQ(P().listConnections(connections), 0u);
  ASSERT_EQ(connections.size(), 2u);
  EXPECT_EQ(connections[0].remoteName, L"\\\\OPEN\\PUB");
  EXPECT_EQ(connections[0].user, L"");
  EXPECT_EQ(connections[1].remoteName, L"\\\\SYSTEM1\\ADMIN");
  EXPECT_EQ(connections[1].user, L"BOSS");
}

// The default password (no password, a user given) signs on only the machine's logon user, and
// only at a server that trusts its session; a password given is still checked.
TEST_P(NetworkContract, TheDefaultPasswordSignsOnATrustedLogonUserOnly) {
  constexpr const char* kLogonPassword = "Logon-Pw-77";
  // Only SYSTEM1 trusts this account's session. The same user and password on OTHER are not
  // trusted, so the default password fails there.
  machine_->AddAccount("SYSTEM1", "LOGONUSER", kLogonPassword, {"DATA", "ADMIN"}, true);
  machine_->AddShare("OTHER", "DATA");
  machine_->AddAccount("OTHER", "LOGONUSER", kLogonPassword, {"DATA"});
  struct Step {
    const wchar_t* remote;
    const wchar_t* user;
    std::optional<std::wstring> password;
    ErrorCode code;
  };
  const Step steps[] = {
      {L"\\\\SYSTEM1\\DATA", L"TARNUSER", std::nullopt, err::kInvalidPassword}, // not trusted
      {L"\\\\OTHER\\DATA", L"LOGONUSER", std::nullopt, err::kInvalidPassword},  // another server
      {L"\\\\SYSTEM1\\DATA", L"", std::nullopt, err::kLogonFailure},            // no user
      {L"\\\\SYSTEM1\\DATA", L"LOGONUSER", L"wrong", err::kInvalidPassword},    // a password is checked
      {L"\\\\SYSTEM1\\DATA", L"logonuser", std::nullopt, err::kSuccess},
      {L"\\\\SYSTEM1\\ADMIN", L"LOGONUSER", std::nullopt, err::kSuccess},
  };
  // The two successful steps leave two SYSTEM1 connections under LOGONUSER.
  for (const Step& step : steps)
    EXPECT_EQ(Connect(P(), step.remote, step.user, step.password), step.code)
        << text::ToUtf8(step.remote) << " as " << text::ToUtf8(step.user);
  EXPECT_EQ(Attributes(P(), L"\\\\SYSTEM1\\DATA\\file.txt"), err::kSuccess);
  std::vector<Platform::Connection> connections;
  ASSERT_EQ(P().listConnections(connections), 0u);
  ASSERT_EQ(connections.size(), 2u);
  // The first connection was asked for as "logonuser" but is listed in the account's spelling.
  EXPECT_EQ(connections[0].user, L"LOGONUSER");
  // The logon password reached the machine only through AddAccount, and the account store must not
  // keep it in clear either.
  EXPECT_EQ(machine_->AllStoredBytes().find(kLogonPassword), std::string::npos);
}

// A fresh, empty root has no servers set up, so every network call answers kNoNetwork: add, a
// forced cancel, and listing. The test builds its own PosixPlatform whatever the backend parameter
// is.
TEST_P(NetworkContract, AMachineWithoutNetworkAnswers1222) {
  zel::test::TempDir bare;
  posix::PosixPlatform platform(bare.Path());
  EXPECT_EQ(Connect(platform, L"\\\\SYSTEM1\\DATA", L"TARNUSER", Wide(kTarnPassword)), err::kNoNetwork);
  EXPECT_EQ(platform.cancelConnection(L"\\\\SYSTEM1\\DATA", 0, true), err::kNoNetwork);
  std::vector<Platform::Connection> connections;
  EXPECT_EQ(platform.listConnections(connections), err::kNoNetwork);
}

TEST_P(NetworkContract, ASignOnShareOpensOnlyWhileConnectedForEveryProcess) {
  const std::wstring file = L"\\\\SYSTEM1\\DATA\\file.txt";
  // Before any connection the sign-on share refuses access, while PUBLIC, which no account lists,
  // is open.
  EXPECT_EQ(Attributes(P(), file), err::kAccessDenied);
  EXPECT_EQ(Attributes(P(), L"\\\\SYSTEM1\\PUBLIC\\open.txt"), err::kSuccess);
  ASSERT_EQ(Connect(P(), L"\\\\SYSTEM1\\DATA", L"TARNUSER", Wide(kTarnPassword)), 0u);
  EXPECT_EQ(Attributes(P(), file), err::kSuccess);

  std::unique_ptr<Platform> later = machine_->LaterProcess();
  EXPECT_EQ(Attributes(*later, file), err::kSuccess);
  std::vector<Platform::Connection> connections;
  ASSERT_EQ(later->listConnections(connections), 0u);
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].user, L"TARNUSER");
  // The later process holds the session: another user is refused, the default credentials join it.
  EXPECT_EQ(Connect(*later, L"\\\\SYSTEM1\\ADMIN", L"BOSS", Wide(kBossPassword)),
            err::kSessionCredentialConflict);
  // With no session, an empty user gives kLogonFailure, as in AddAndCancelCodes. Here it joins
  // TARNUSER's session and so gets kNetworkAccessDenied, because TARNUSER has no right to ADMIN.
  EXPECT_EQ(Connect(*later, L"\\\\SYSTEM1\\ADMIN", L"", std::nullopt), err::kNetworkAccessDenied);

  // A cancel by the later process closes the share for the first process too.
  ASSERT_EQ(later->cancelConnection(L"\\\\SYSTEM1\\DATA", 0, false), 0u);
  EXPECT_EQ(Attributes(P(), file), err::kAccessDenied);
}

TEST_P(NetworkContract, NoPasswordIsStoredInClear) {
  ASSERT_EQ(Connect(P(), L"\\\\SYSTEM1\\DATA", L"TARNUSER", Wide(kTarnPassword)), 0u);
  const std::string stored = machine_->AllStoredBytes();
  // The sign-on left the user name in some stored file, so the search does reach the stored
  // connection. Neither password appears verbatim, including BOSS's, which only the account setup
  // ever saw.
  EXPECT_NE(stored.find("TARNUSER"), std::string::npos);
  EXPECT_EQ(stored.find(kTarnPassword), std::string::npos);
  EXPECT_EQ(stored.find(kBossPassword), std::string::npos);
}

// FaultPlatform passes calls through to P() except where a rule's call name and remote pattern
// match, and then it answers the rule's code.
TEST_P(NetworkContract, FaultRulesMatchTheRemoteName) {
  FaultPlatform faults(P());
  faults.AddRule({L"addConnection", L"\\\\SYSTEM1\\*", 0, err::kNoNetwork});
  faults.AddRule({L"cancelConnection", L"\\\\OPEN\\*", 0, err::kNoNetwork});
  // SYSTEM1\PUBLIC matches SYSTEM1\*, so the add fails even though PUBLIC needs no sign-on.
  EXPECT_EQ(Connect(faults, L"\\\\SYSTEM1\\PUBLIC", L"", std::nullopt), err::kNoNetwork);
  EXPECT_EQ(Connect(faults, L"\\\\OPEN\\PUB", L"", std::nullopt), 0u);
  EXPECT_EQ(faults.cancelConnection(L"\\\\OPEN\\PUB", 0, false), err::kNoNetwork);
  // A direct cancel succeeds, which shows the faulted cancel never reached the platform and the
  // connection was still there.
  EXPECT_EQ(P().cancelConnection(L"\\\\OPEN\\PUB", 0, false), 0u);
}

// The only backend is "posix", and the name generator makes it the suffix of each test's name.
INSTANTIATE_TEST_SUITE_P(
    Posix, NetworkContract,
    ::testing::Values(Backend{"posix", [] { return std::unique_ptr<Machine>(new PosixMachine); }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

} // namespace
} // namespace zel::platform
