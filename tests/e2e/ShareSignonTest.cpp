// Share mode through the real program: zelinplg loads the sign-on library zelunpla.dll from the
// machine's system directory, whose dialog is answered by "signon" lines of the response file,
// and connects \\SYSTEM1\VUDEDUR. The machine's SYSTEM1 opens VUDEDUR (and SECURE) only to
// TARNUSER, the machine's logon user whose session it trusts.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Nine characters: the sign-on buffers hold no more.
constexpr char kPassword[] = "Share-P42";
const std::vector<std::string> kShareRun = {"/CALLER=TARNGUI", "/INSTALL", "/SHAREHOST=\\\\SYSTEM1"};
const std::string kSignedOn = "0=DspSharehostSignon";
const std::string kNoPlugins = "No plugins found in SRCDIR: \\\\SYSTEM1";
const std::string kUnnav = "Launching ZELUNNAV.EXE";

class ShareSignonTest : public MachineTest {
protected:
  void SetUp() override {
    MakeMachine(true, {"--account", "SYSTEM1", "TARNUSER", kPassword, "SECURE,VUDEDUR", "--trusts-logon"});
  }
  // The run's log messages after the rebuilt command line, without time stamp and component.
  Lines RunLog() const { return e2e::MessagesAfterCommandLine(Log()); }
  std::size_t Count(const std::string& text, const std::string& piece) const {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  // `net use` of the machine: its listing.
  std::string Connections() {
    EXPECT_EQ(RunBin("net", {"use"}), 0);
    return Output();
  }
  bool ScanRan(const Lines& log) const {
    return std::find(log.begin(), log.end(), "Checking in the following location first for plugins ") !=
           log.end();
  }
  // The password is nowhere the run writes.
  void ExpectNoPassword() {
    for (const std::string& text : {Log(), Transcript(), Output()})
      EXPECT_EQ(text.find(kPassword), std::string::npos) << text;
  }
  // zelunnav.exe is started without waiting: its record may come a moment after the run.
  bool UnnavStarted() const {
    const fs::path record = install_ / "zelunnav.log";
    for (int i = 0; i < 100 && e2e::ReadFile(record).find("zelunnav started") == std::string::npos; ++i)
      ::usleep(50'000);
    return e2e::ReadFile(record).find("zelunnav started") != std::string::npos;
  }
  // Every share-mode run starts zelunnav.exe; the machine goes only after it has written.
  void TearDown() override {
    EXPECT_TRUE(UnnavStarted());
    MachineTest::TearDown();
  }
  // The line of `net use` for a connection.
  static std::string Listed(std::string remote, const std::string& user) {
    remote.resize(std::max<std::size_t>(remote.size(), 25), ' ');
    return "OK                     " + remote + " " + user + "\n";
  }
};

// The console's install: signs on, connects the share, scans and screens what it holds and shows
// the wizard; cancelled on its first page, it ends the connection it made and starts zelunnav.exe
// at exit.
TEST_F(ShareSignonTest, AConsoleInstallSignsOnScansTheShareAndCancelsItsConnectionWithTheWizard) {
  EXPECT_EQ(RunTool(kShareRun,
                    std::string("signon TARNUSER ") + kPassword + "\nwizard press cancel\nmessagebox yes\n"),
            0);
  const Lines log = RunLog();
  ASSERT_FALSE(log.empty()) << Log();
  EXPECT_EQ(log.front(), kSignedOn);
  EXPECT_TRUE(ScanRan(log));
  EXPECT_NE(std::find(log.begin(), log.end(), "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER"),
            log.end());
  EXPECT_EQ(std::count(log.begin(), log.end(), kNoPlugins), 0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("signon\n  owner: desktop\n  system: \\\\SYSTEM1\n"), std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("wizard open\n  owner: desktop\n  title: Stratos Plug-in Installation\n"
                            "  layout: left to right\n  page: 121\n  page: 112\n  page: 120\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("wizard close cancel\n"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("unused response line"), std::string::npos) << transcript;
  EXPECT_EQ(Connections().find("VUDEDUR"), std::string::npos) << Output();
  EXPECT_TRUE(UnnavStarted());
  ExpectNoPassword();
}

// The whole install from the share: Next installs what was checked while the share is connected,
// then ends the connection this run made.
TEST_F(ShareSignonTest, AWholeInstallFromTheShareEndsTheConnectionAfterNext) {
  EXPECT_EQ(RunTool(kShareRun, std::string("signon TARNUSER ") + kPassword +
                                   "\nwizard press next\nwizard check NORVIK.NOTES\nwizard press next\n"
                                   "wizard press finish\n"),
            0);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find(
                "wizard page 120\n  title: Plug-in Installation Complete\n  label 4029: Plug-ins removed:\n"
                "  listbox 1017: 0 entries\n  label 4030: Plug-ins installed:\n  listbox 1018: 1 entry\n"
                "  entry: NORVIK.NOTES\n"),
            std::string::npos)
      << transcript;
  EXPECT_NE(Log().find("\\\\SYSTEM1\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES\\notes.dll copied"),
            std::string::npos)
      << Log();
  EXPECT_TRUE(fs::exists(install_ / "Plugins" / "NORVIK.NOTES" / "notes.dll"));
  EXPECT_EQ(Connections().find("VUDEDUR"), std::string::npos) << Output();
  ExpectNoPassword();
}

TEST_F(ShareSignonTest, TheDefaultPasswordSignsOnTheLogonUser) {
  EXPECT_EQ(RunTool(kShareRun, "signon TARNUSER /default\n"), 0);
  const Lines log = RunLog();
  EXPECT_EQ(log.front(), kSignedOn);
  EXPECT_TRUE(ScanRan(log));
  EXPECT_NE(Transcript().find("  entered password: default\n"), std::string::npos);
  EXPECT_NE(Transcript().find("wizard open\n"), std::string::npos) << Transcript();
}

// Two wrong passwords, then the right one: two security lines, two boxes, three connection
// attempts (the third one connects), and the scan goes on.
TEST_F(ShareSignonTest, TwoWrongPasswordsThenTheRightOne) {
  EXPECT_EQ(RunTool(kShareRun, std::string("signon TARNUSER wrong-1\nmessagebox ok\nsignon TARNUSER wrong-2\n"
                                           "messagebox ok\nsignon TARNUSER ") +
                                   kPassword + "\n"),
            0);
  const Lines log = RunLog();
  const std::string security = "Security error 86 occurred mounting \\\\SYSTEM1";
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(Lines(log.begin(), log.begin() + 3), (Lines{kSignedOn, security, security}));
  EXPECT_TRUE(ScanRan(log));
  const std::string transcript = Transcript();
  EXPECT_EQ(Count(transcript, "\nsignon\n"), 3u);
  EXPECT_EQ(Count(transcript, "text: The user ID or password is not valid for the host system. Sign on again "
                              "with a valid user ID and password.\n"),
            2u)
      << transcript;
  // The third attempt connected: the scan read the share (which refuses a run without the
  // connection); the cancelled wizard then ended the connection.
  EXPECT_NE(std::find(log.begin(), log.end(), "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER"),
            log.end())
      << Log();
  EXPECT_EQ(Connections().find("VUDEDUR"), std::string::npos) << Output();
  for (const std::string& text : {Log(), transcript})
    for (const char* secret : {"wrong-1", "wrong-2", kPassword})
      EXPECT_EQ(text.find(secret), std::string::npos);
}

// A connection made before with net use: the connection call answers 0, nothing more is logged,
// and the connection stays after the wizard, whether it was left with Next or with Cancel.
TEST_F(ShareSignonTest, AnExistingConnectionAddsNoLogLineAndStays) {
  ASSERT_EQ(RunBin("net", {"use", "\\\\SYSTEM1\\VUDEDUR", kPassword, "/user:TARNUSER"}), 0) << Output();
  for (const std::string wizard : {"wizard press cancel\nmessagebox yes\n",
                                   "wizard press next\nwizard press next\nwizard press finish\n"}) {
    SCOPED_TRACE(wizard);
    fs::remove(install_ / "instlog.txt");
    EXPECT_EQ(RunTool(kShareRun, "signon TARNUSER /default\n" + wizard), 0);
    const Lines log = RunLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], kSignedOn);
    EXPECT_EQ(log[1], "Checking in the following location first for plugins ");
    EXPECT_EQ(Transcript().find("unused response line"), std::string::npos) << Transcript();
    EXPECT_NE(Connections().find(Listed("\\\\SYSTEM1\\VUDEDUR", "TARNUSER")), std::string::npos) << Output();
  }
}

// The scan does not run after a failed mapping; the driver's box and log line follow.
TEST_F(ShareSignonTest, FailuresStopTheScan) {
  struct Case {
    const char* name;
    std::string responses;
    std::vector<std::string> args;
    bool removeLibrary;
    Lines log;
  };
  const Case cases[] = {
      {"cancelled",
       "signon cancel\nmessagebox ok\n",
       kShareRun,
       false,
       {"1=DspSharehostSignon", kNoPlugins, kUnnav}},
      {"cancelled again",
       "signon NOBODY pw\nmessagebox ok\nsignon cancel\nmessagebox ok\n",
       kShareRun,
       false,
       {kSignedOn, "Security error 1326 occurred mounting \\\\SYSTEM1",
        "Halden Sharehost signon dialog was cancelled by user.", kNoPlugins, kUnnav}},
      {"unknown host",
       "signon TARNUSER pw\nmessagebox ok\n",
       {"/CALLER=TARNGUI", "/INSTALL", "/SHAREHOST=\\\\NOHOST"},
       false,
       {kSignedOn,
        "The net name or path \\\\NOHOST could not be found.  Error 53.  Sharehost share could not be "
        "mapped.",
        "No plugins found in SRCDIR: \\\\NOHOST", kUnnav}},
      {"no library",
       "messagebox ok\n",
       kShareRun,
       true,
       {"Unable to load the Server Sign On library C:\\Windows\\System32\\zelunpla.dll, rc= 126", kNoPlugins,
        kUnnav}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(install_ / "instlog.txt");
    fs::remove(install_ / "zelunnav.log");
    if (c.removeLibrary) fs::remove(root_ / "drive_c/Windows/System32/zelunpla.dll");
    EXPECT_EQ(RunTool(c.args, c.responses), 0);
    EXPECT_EQ(RunLog(), c.log) << Log();
    EXPECT_EQ(Count(Transcript(), "text: No plug-ins were found on the host system.\n"), 1u) << Transcript();
    EXPECT_EQ(Transcript().find("unused response line"), std::string::npos) << Transcript();
    EXPECT_TRUE(UnnavStarted());
    EXPECT_EQ(Connections().find("VUDEDUR"), std::string::npos) << Output();
    fs::remove(root_ / "transcript.txt");
  }
}

} // namespace
