// Runs of the real program that overlap on one machine: the second waits for the first, so two
// silent installs started together end exactly as the two lists run one after the other, and
// their log lines never mix; a run that waited in vain ends without changing anything.
#include <sys/file.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

constexpr int kRounds = 10;
const std::string kWaitNotice = "Another installation is running on this PC; waiting up to ";

// What a machine holds: every file and directory below drive_c (contents, link targets) and the
// registry of HKEY_LOCAL_MACHINE as reg export writes it; the install log is left out, for its
// time stamps, and so are the install date and time of the records.
using State = std::map<std::string, std::string>;

class OneRunAtATimeTest : public MachineTest {
protected:
  void SetUp() override {
    MakeMachine(true);
    // Two lists that share NORVIK.NOTES and NORVIK.LEDGER: installed twice at once, their shared
    // files would be counted twice. Whichever list runs first installs the Ledger, whose Java
    // runtime keeps the run going long enough for the other to find the machine taken.
    e2e::WriteFile(root_ / "drive_c" / "cfgA" / "ZELSILENTPLG.INI",
                   "[Plugins]\r\nNORVIK.LEDGER=YES\r\nNORVIK.NOTES=YES\r\n");
    e2e::WriteFile(root_ / "drive_c" / "cfgB" / "ZELSILENTPLG.INI",
                   "[Plugins]\r\nNORVIK.NOTES=YES\r\nNORVIK.COUNSEL=YES\r\nNORVIK.LEDGER=YES\r\n");
  }
  void TearDown() override {
    if (!HasFailure())
      for (const fs::path& copy : copies_) fs::remove_all(copy);
    MachineTest::TearDown();
  }

  // A copy of the prepared machine, removed with the test.
  fs::path Copy(const std::string& name) {
    const fs::path copy = root_.string() + "-" + name;
    fs::remove_all(copy);
    fs::copy(root_, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    copies_.push_back(copy);
    return copy;
  }
  // Starts the silent install of list C:\cfg<list> on `machine`, without waiting for it.
  pid_t StartSilent(const fs::path& machine, const std::string& list) {
    const fs::path responses = machine / ("responses" + list + ".txt");
    e2e::WriteFile(responses, "");
    return e2e::StartProgram(
        {Bin("zelinplg"), "/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg" + list},
        {"ZELINPLG_ROOT=" + machine.string(), "ZELINPLG_RESPONSES=" + responses.string(),
         "ZELINPLG_TRANSCRIPT=" + (machine / ("transcript" + list + ".txt")).string()},
        (machine / ("output" + list + ".txt")).string());
  }
  int RunSilent(const fs::path& machine, const std::string& list) {
    return e2e::WaitProgram(StartSilent(machine, list));
  }

  State StateOf(const fs::path& machine) {
    State state;
    const fs::path drive = machine / "drive_c";
    for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = fs::relative(it->path(), drive).generic_string();
      if (name == "Program Files/Vantix/instlog.txt") continue;
      if (it->is_symlink())
        state[name] = "link " + fs::read_symlink(it->path()).string();
      else if (it->is_directory())
        state[name] = "directory";
      else
        state[name] = e2e::ReadFile(it->path());
    }
    const fs::path exported = machine / "hklm.reg";
    EXPECT_EQ(e2e::RunProgram({Bin("reg"), "export", "HKLM", exported.string(), "/y"},
                              {"ZELINPLG_ROOT=" + machine.string()}, (machine / "reg.out").string()),
              0);
    // The export is UTF-16LE, and every name in it ASCII.
    std::string registry;
    const std::string bytes = e2e::ReadFile(exported);
    for (std::size_t i = 2; i < bytes.size(); i += 2) registry += bytes[i];
    std::string kept;
    std::istringstream lines(registry);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("\"InstallDate\"=", 0) != 0 && line.rfind("\"InstallTime\"=", 0) != 0)
        kept += line + "\n";
    state["<registry>"] = kept;
    fs::remove(exported);
    return state;
  }
  static std::vector<std::string> LogOf(const fs::path& machine) {
    return e2e::LogMessages(e2e::ReadFile(machine / "drive_c" / "Program Files" / "Vantix" / "instlog.txt"));
  }

  std::vector<fs::path> copies_;
};

// The lines of a state that differ from another's, for the failure message.
std::string Differences(const State& got, const State& want) {
  std::string out;
  for (const auto& [name, value] : want) {
    auto it = got.find(name);
    if (it == got.end())
      out += "  missing " + name + "\n";
    else if (it->second != value)
      out += "  differs " + name + "\n";
  }
  for (const auto& [name, value] : got)
    if (!want.count(name)) out += "  extra " + name + "\n";
  return out;
}

// Many rounds of two silent installs started at the same moment: each ends as the two lists run
// one after the other, in the order the runs took the machine (files, registry, use counts), and
// the log is the two runs' logs one after the other, with at most the waiting run's one notice
// between them.
TEST_F(OneRunAtATimeTest, TwoSilentInstallsStartedTogetherEndAsOneAfterTheOther) {
  struct Order {
    State state;
    std::vector<std::string> log;
  };
  std::map<std::string, Order> orders;
  for (const std::string order : {"AB", "BA"}) {
    const fs::path machine = Copy("order-" + order);
    ASSERT_EQ(RunSilent(machine, order.substr(0, 1)), 0);
    ASSERT_EQ(RunSilent(machine, order.substr(1, 1)), 0);
    orders[order] = {StateOf(machine), LogOf(machine)};
  }
  ASSERT_NE(orders["AB"].state["<registry>"].find("NORVIK.COUNSEL"), std::string::npos)
      << "both lists installed";

  int waited = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path machine = Copy("round-" + std::to_string(round));
    const pid_t a = StartSilent(machine, "A");
    const pid_t b = StartSilent(machine, "B");
    EXPECT_EQ(e2e::WaitProgram(a), 0) << e2e::ReadFile(machine / "outputA.txt");
    EXPECT_EQ(e2e::WaitProgram(b), 0) << e2e::ReadFile(machine / "outputB.txt");

    std::vector<std::string> log = LogOf(machine);
    const auto notices = std::count_if(log.begin(), log.end(), [](const std::string& line) {
      return line.find(kWaitNotice) != std::string::npos;
    });
    EXPECT_LE(notices, 1) << "one run waited, and said so once";
    waited += notices > 0 ? 1 : 0;
    std::erase_if(log, [](const std::string& line) { return line.find(kWaitNotice) != std::string::npos; });
    // Who ran first shows in the log's first command line.
    const bool aFirst = std::find_if(log.begin(), log.end(), [](const std::string& line) {
                          return line.find("Command line : ") != std::string::npos;
                        })->find("cfgA") != std::string::npos;
    const Order& expected = orders[aFirst ? "AB" : "BA"];
    EXPECT_EQ(log, expected.log) << "the lines of the two runs mixed";
    const State state = StateOf(machine);
    EXPECT_TRUE(state == expected.state) << Differences(state, expected.state);
    if (HasFailure()) break; // the machine of the failed round stays for a look
    fs::remove_all(machine);
  }
  // Otherwise the rounds never overlapped and showed nothing.
  EXPECT_GT(waited, 0) << "no run ever had to wait for the other";
  std::cout << waited << " of " << kRounds << " rounds overlapped\n";
}

// A run that finds the machine taken waits the set time (OtherRunWaitSeconds), then gives up with
// its own exit code, two lines in the log and the machine as it was; once the other run is over,
// the same command does its work.
TEST_F(OneRunAtATimeTest, ARunThatWaitedInVainChangesNothing) {
  ASSERT_EQ(RunBin("reg", {"add", "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Plug-in Installer", "/v",
                           "OtherRunWaitSeconds", "/t", "REG_DWORD", "/d", "1", "/f"}),
            0);
  const State before = StateOf(root_);
  // Another run, as the machine sees it: a holder of the lock file of the machine root.
  const int holder =
      ::open((root_ / "ZelinplgInstallRun.lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  EXPECT_EQ(RunSilent(root_, "A"), 2);
  EXPECT_EQ(
      e2e::LogMessages(Log()),
      (std::vector<std::string>{"ZELINPLG: " + kWaitNotice + "1 seconds for it to end",
                                "ZELINPLG: Another installation was still running after 1 seconds; this run "
                                "ends without changing anything"}));
  fs::remove(install_ / "instlog.txt");
  const State after = StateOf(root_);
  EXPECT_TRUE(after == before) << Differences(after, before);

  ::close(holder);
  EXPECT_EQ(RunSilent(root_, "A"), 0);
  EXPECT_TRUE(fs::exists(install_ / "Plugins" / "NORVIK.LEDGER")) << Log();
  EXPECT_EQ(Log().find(kWaitNotice), std::string::npos);
}

// A plug-in program that starts the installer again, while the run that started it waits for the
// program, is another run: it waits the set time, gives up without changing anything, and the run
// that started it goes on to its end.
TEST_F(OneRunAtATimeTest, ANestedRunGivesUpAndTheOuterRunGoesOn) {
  ASSERT_EQ(RunBin("reg", {"add", "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Plug-in Installer", "/v",
                           "OtherRunWaitSeconds", "/t", "REG_DWORD", "/d", "1", "/f"}),
            0);
  // The Ledger's pre-install program (waited for) runs a removal of every plug-in.
  const fs::path program =
      root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / "NORVIK.LEDGER" / "setup" / "prepare.exe";
  const fs::path exitFile = root_ / "nested-exit.txt";
  fs::remove(program);
  e2e::WriteFile(program,
                 "#!/bin/sh\n'" + Bin("zelinplg") + "' /REMOVEPROD\necho $? > '" + exitFile.string() + "'\n");
  fs::permissions(program, fs::perms::owner_all);
  EXPECT_EQ(RunSilent(root_, "A"), 0);
  EXPECT_EQ(e2e::ReadFile(exitFile), "2\n");
  const std::string log = Log();
  EXPECT_NE(
      log.find(
          "Another installation was still running after 1 seconds; this run ends without changing anything"),
      std::string::npos)
      << log;
  for (const char* id : {"NORVIK.LEDGER", "NORVIK.NOTES"})
    EXPECT_TRUE(fs::exists(install_ / "Plugins" / id / "PLUGIN.INI")) << id << "\n" << log;
}

} // namespace
