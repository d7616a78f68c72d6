// The net program as a shell runs it: connecting to a sign-on share of the machine with a user and
// password, the messages and exit codes of Windows' net use, the listing and /delete, and that the
// password given on the command line is neither shown nor kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tools/RegTestSupport.h"

namespace zel::regtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Net-Tool-Pw9";
constexpr const char* kDone = "The command completed successfully.\n\n";

// Every byte kept in the machine root, for the search of a clear password.
std::string AllStoredBytes(const TempDir& root) {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(root.Path()))
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
  return all;
}

class NetTool : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(fs::path(root.Path()) / "unc/SYSTEM1/DATA");
    fs::create_directories(fs::path(root.Path()) / "unc/SYSTEM1/PUBLIC");
    const Result added = Net({"--set-account", "SYSTEM1", "TARNUSER", "DATA"}, std::string(kPassword) + "\n");
    ASSERT_EQ(added.exitCode, 0) << added.err;
  }
  Result Net(const std::vector<std::string>& args, const std::string& input = "") {
    return RunTool(root, work, "net", args, input);
  }
  TempDir root;
  TempDir work;
};

TEST_F(NetTool, ConnectListAndDelete) {
  Result r = Net({"use"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "There are no entries in the list.\n\n");

  r = Net({"use", "\\\\SYSTEM1\\DATA", kPassword, "/user:TARNUSER"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, kDone);
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);

  r = Net({"USE"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("OK                     \\\\SYSTEM1\\DATA            TARNUSER\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(kDone), std::string::npos);

  r = Net({"use", "\\\\SYSTEM1\\DATA", "/delete"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "\\\\SYSTEM1\\DATA was deleted successfully.\n\n");
  EXPECT_EQ(Net({"use"}).out, "There are no entries in the list.\n\n");
  EXPECT_EQ(AllStoredBytes(root).find(kPassword), std::string::npos);
}

TEST_F(NetTool, ErrorsAreSystemErrorsWithExitCode2) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"use", "\\\\SYSTEM1\\DATA", "wrong", "/user:TARNUSER"},
       "System error 86 has occurred.\n\nThe specified network password is not correct.\n\n"},
      {{"use", "\\\\SYSTEM1\\DATA", kPassword, "/user:NOBODY"},
       "System error 1326 has occurred.\n\nThe user name or password is incorrect.\n\n"},
      {{"use", "\\\\NOSUCH\\DATA"}, "System error 53 has occurred.\n\nThe network path was not found.\n\n"},
      {{"use", "\\\\SYSTEM1\\DATA", "/delete"},
       "System error 2250 has occurred.\n\nThis network connection does not exist.\n\n"},
  };
  for (const Case& c : cases) {
    const Result r = Net(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find(kPassword), std::string::npos);
    EXPECT_EQ(r.err.find(kPassword), std::string::npos);
  }
}

// The other answers of a connection, each as net reports it; the session held by the first
// connection makes the second user's attempt 1219.
TEST_F(NetTool, SessionShareAndNetworkErrors) {
  ASSERT_EQ(Net({"--set-account", "SYSTEM1", "BOSS", "ADMIN"}, std::string(kPassword) + "\n").exitCode, 0);
  fs::create_directories(fs::path(root.Path()) / "unc/SYSTEM1/ADMIN");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {{"use", "\\\\SYSTEM1\\NOSUCH", kPassword, "/user:TARNUSER"},
       2,
       "System error 67 has occurred.\n\nThe network name cannot be found.\n\n"},
      {{"use", "\\\\SYSTEM1\\ADMIN", kPassword, "/user:TARNUSER"},
       2,
       "System error 65 has occurred.\n\nNetwork access is denied.\n\n"},
      {{"use", "\\\\SYSTEM1\\DATA", kPassword, "/user:TARNUSER"}, 0, ""},
      {{"use", "\\\\SYSTEM1\\DATA", kPassword, "/user:TARNUSER"}, 0, ""}, // the same user again
      {{"use", "\\\\SYSTEM1\\ADMIN", kPassword, "/user:BOSS"},
       2,
       "System error 1219 has occurred.\n\n" +
           zel::text::ToUtf8(std::wstring(zel::platform::ErrorMessage(1219))) + "\n\n"},
  };
  for (const Case& c : cases) {
    const Result r = Net(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[1] << " " << c.args[3];
    EXPECT_EQ(r.err, c.err);
  }
  fs::remove_all(fs::path(root.Path()) / "unc");
  const Result r = Net({"use"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "System error 1222 has occurred.\n\nThe network is not present or not started.\n\n");
}

// An account of the machine's logon user that the server trusts: /user without a password signs
// on; an account without that trust, or a wrong password, does not.
TEST_F(NetTool, TheLogonUserSignsOnWithoutAPassword) {
  ASSERT_EQ(
      Net({"--set-account", "SYSTEM1", "LOGONUSER", "DATA", "--trusts-logon"}, std::string(kPassword) + "\n")
          .exitCode,
      0);
  EXPECT_EQ(Net({"use", "\\\\SYSTEM1\\DATA", "/user:TARNUSER"}).exitCode, 2);
  EXPECT_EQ(Net({"use", "\\\\SYSTEM1\\DATA", "wrong", "/user:LOGONUSER"}).exitCode, 2);
  Result r = Net({"use", "\\\\SYSTEM1\\DATA", "/user:LOGONUSER"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(Net({"use"}).out.find("LOGONUSER"), std::string::npos);
  EXPECT_EQ(Net({"--set-account", "SYSTEM1", "X", "DATA", "--trust"}, "pw\n").exitCode, 1);
}

TEST_F(NetTool, AStarAsksForThePasswordAndBadSyntaxExits1) {
  Result r = Net({"use", "\\\\SYSTEM1\\DATA", "*", "/USER:tarnuser"}, std::string(kPassword) + "\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.find(kPassword), std::string::npos);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"view"}, {"use", "\\\\SYSTEM1\\DATA", "/bogus"}, {"use", "\\\\SYSTEM1\\DATA", "a", "b"}}) {
    r = Net(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The syntax of this command is:"), std::string::npos);
  }
}

// make-machine gives the accounts; the sample server's SECURE share opens to TARNUSER with the
// documented default password, the sample plug-ins' share stays open, and no password is stored.
TEST(MakeMachineAccounts, AccountsAreHashedAndOpenTheirShares) {
  TempDir root, work;
  const std::string own = "Own-Pw-7731";
  Result r = RunTool(root, work, "make-machine",
                     {root.Path(), "--samples", "--account", "FS1", "ALICE", own, "DOCS,HOME", "--account",
                      "FS2", "ALICE", own, "APPS", "--trusts-logon"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(fs::path(root.Path()) / "drive_c/Windows/System32/zelunpla.dll"));
  // FS2 trusts the logon user ALICE without a password; FS1 does not.
  EXPECT_EQ(RunTool(root, work, "net", {"use", "\\\\FS2\\APPS", "/user:ALICE"}).exitCode, 0);
  EXPECT_EQ(RunTool(root, work, "net", {"use", "\\\\FS1\\DOCS", "/user:ALICE"}).exitCode, 2);
  EXPECT_EQ(RunTool(root, work, "net", {"use", "\\\\SYSTEM1\\SECURE"}).exitCode, 2);
  r = RunTool(root, work, "net", {"use", "\\\\SYSTEM1\\SECURE", "Tarn-Smp1", "/user:TARNUSER"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  r = RunTool(root, work, "net", {"use", "\\\\FS1\\HOME", own, "/user:alice"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(fs::path(root.Path()) / "unc/FS1/DOCS"));
  const std::string stored = AllStoredBytes(root);
  EXPECT_NE(stored.find("ALICE"), std::string::npos);
  EXPECT_EQ(stored.find(own), std::string::npos);
  EXPECT_EQ(stored.find("Tarn-Smp1"), std::string::npos);
}

TEST(MakeMachineAccounts, AMachineHasOneLogonUser) {
  TempDir root, work;
  const Result r = RunTool(root, work, "make-machine",
                           {root.Path(), "--account", "FS1", "ALICE", "pw1", "A", "--trusts-logon",
                            "--account", "FS2", "BOB", "pw2", "B", "--trusts-logon"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("one logon user per machine"), std::string::npos) << r.err;
}

} // namespace
} // namespace zel::regtest
