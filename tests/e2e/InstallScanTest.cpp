// An interactive install run of the real program up to the wizard's pages: the source scan over the
// sample host trees, the reading and screening of every plug-in under the status window, the
// catalogue and the dependency report it leaves, and the pages it decides.
#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kFirst = "Checking in the following location first for plugins ";
const std::string kNext = "Checking in: ";
const std::string kFound = "Plugins found in source directory: ";
const std::string kAllBlocked = "All the plug-ins have a dependency preventing to install them";

class InstallScanTest : public MachineTest {
protected:
  // The run's log messages after the rebuilt command line (where the wizard's work starts),
  // without time stamp and component.
  Lines WizardLog() const { return e2e::MessagesAfterCommandLine(Log()); }
  // The templates of the pages the wizard's sheet opened with; none when no sheet was shown (a
  // sheet without pages writes nothing).
  Lines WizardPages() const {
    const std::string transcript = Transcript();
    const std::size_t at = transcript.find("\nwizard open\n");
    Lines pages;
    if (at == std::string::npos) return pages;
    std::istringstream in(transcript.substr(at + 13));
    for (std::string line; std::getline(in, line) && line.rfind("  ", 0) == 0;) {
      if (line.rfind("  page: ", 0) == 0) pages.push_back(line.substr(8));
    }
    return pages;
  }
  // The message boxes shown before the wizard's sheet opened: those of the scan and screening.
  std::size_t BoxesBeforeTheWizard() const {
    const std::string transcript = Transcript();
    const std::string before = transcript.substr(0, transcript.find("\nwizard open\n"));
    std::size_t n = 0;
    for (std::size_t at = before.find("\nmessagebox\n"); at != std::string::npos;
         at = before.find("\nmessagebox\n", at + 1))
      ++n;
    return n;
  }
  // dependency.txt as UTF-8 text (its bytes are UTF-16LE with a byte-order mark).
  std::string Report() const {
    const std::string bytes = e2e::ReadFile(install_ / "dependency.txt");
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + 1] == 0)
        text += bytes[i];
      else
        text += '?';
    }
    return text;
  }
  Lines StatusWindow(int plugins) const {
    Lines expected = {"progress 109 open"};
    if (plugins > 0) {
      expected.push_back("progress 109 range 0 " + std::to_string(plugins));
      expected.push_back("progress 109 step 1");
      for (int i = 1; i <= plugins; ++i)
        expected.push_back("progress 109 stepit position " + std::to_string(i));
    }
    expected.push_back("progress 109 close");
    return expected;
  }
};

// The scan's part of the log: the location lines and then the plug-in directories, product data
// first. Directories within one tree come in the file system's order, so each tree is a set.
void ExpectScan(const Lines& log, const Lines& locations, const std::set<std::string>& product,
                const std::set<std::string>& user) {
  ASSERT_GE(log.size(), locations.size() + product.size() + user.size());
  EXPECT_EQ(Lines(log.begin(), log.begin() + static_cast<long>(locations.size())), locations);
  auto at = log.begin() + static_cast<long>(locations.size());
  EXPECT_EQ(std::set<std::string>(at, at + static_cast<long>(product.size())), product);
  at += static_cast<long>(product.size());
  EXPECT_EQ(std::set<std::string>(at, at + static_cast<long>(user.size())), user);
  at += static_cast<long>(user.size());
  EXPECT_EQ(at->rfind("Getting values from ", 0), 0u) << "the reads follow the scan: " << *at;
}

TEST_F(InstallScanTest, SampleDriveIsScannedReadAndScreened) {
  MakeMachine(true);
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);

  const std::string prod = "D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  const std::string user = "D:\\VUDEDUR\\UserData\\TarnPlugin\\";
  const Lines log = WizardLog();
  ExpectScan(
      log, {kFirst, prod + "*", kFound},
      {prod + "NORVIK.ARCHIVE", prod + "NORVIK.ATLAS", prod + "NORVIK.LEDGER", prod + "NORVIK.TELEMETRY"},
      {user + "NORVIK.COUNSEL", user + "NORVIK.NOTES"});
  EXPECT_EQ(std::count(log.begin(), log.end(),
                       "Getting values from C:\\Program Files\\Vantix\\SETUPTMP.INI -> Start"),
            6);
  EXPECT_EQ(std::count(log.begin(), log.end(), kAllBlocked), 0);
  EXPECT_FALSE(fs::exists(install_ / "SETUPTMP.INI"));

  // The catalogue: one section per plug-in read, the user-data copy of NORVIK.COUNSEL, nothing
  // for the directory without a descriptor.
  const std::string catalogue = e2e::ReadFile(install_ / "Plugin.ini");
  for (const std::string id : {"NORVIK.ARCHIVE", "NORVIK.ATLAS", "NORVIK.LEDGER", "NORVIK.TELEMETRY",
                               "NORVIK.COUNSEL", "NORVIK.NOTES"}) {
    EXPECT_NE(catalogue.find("[" + id + "]\r\n"), std::string::npos) << id << "\n" << catalogue;
  }
  EXPECT_EQ(catalogue.find("NORVIK.DRAFT"), std::string::npos);
  EXPECT_NE(catalogue.find("InstallSource=" + user + "NORVIK.COUNSEL\r\n"), std::string::npos);
  EXPECT_EQ(catalogue.find("InstallSource=" + prod + "NORVIK.COUNSEL"), std::string::npos);
  EXPECT_NE(catalogue.find("InstallSource=" + prod + "NORVIK.LEDGER\r\n"), std::string::npos);

  // The report names the three blocked plug-ins, each for its own reason, and no other.
  const std::string bytes = e2e::ReadFile(install_ / "dependency.txt");
  EXPECT_EQ(bytes.substr(0, 6), std::string("\xFF\xFE\x0D\x00\x0A\x00", 6));
  const std::string report = Report();
  EXPECT_NE(report.find("\r\n\tNORVIK.TELEMETRY\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("NORVIK.ARCHIVE"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n\tNORVIK.ATLAS\r\n"), std::string::npos) << report;
  for (const std::string id : {"NORVIK.LEDGER", "NORVIK.COUNSEL", "NORVIK.NOTES"}) {
    EXPECT_EQ(report.find(id), std::string::npos) << id << "\n" << report;
  }

  EXPECT_EQ(Records("progress"), StatusWindow(6)) << Transcript();
  EXPECT_EQ(BoxesBeforeTheWizard(), 0u) << Transcript();
  EXPECT_EQ(WizardPages(), (Lines{"121", "112", "120"}));
}

TEST_F(InstallScanTest, SampleServerIsScannedUnderItsUncName) {
  MakeMachine(true);
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=\\\\SYSTEM1"}), 0);

  const std::string prod = "\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\";
  const std::string user = "\\\\SYSTEM1\\VUDEDUR\\UserData\\TarnPlugin\\";
  ExpectScan(
      WizardLog(), {kFirst, prod + "*", kFound},
      {prod + "NORVIK.ARCHIVE", prod + "NORVIK.ATLAS", prod + "NORVIK.LEDGER", prod + "NORVIK.TELEMETRY"},
      {user + "NORVIK.COUNSEL", user + "NORVIK.NOTES"});
  const std::string catalogue = e2e::ReadFile(install_ / "Plugin.ini");
  EXPECT_NE(catalogue.find("InstallSource=" + prod + "NORVIK.LEDGER\r\n"), std::string::npos) << catalogue;
  EXPECT_FALSE(fs::exists(install_ / "SETUPTMP.INI"));
  EXPECT_EQ(WizardPages(), (Lines{"121", "112", "120"}));
}

// A vendor's source may hold symbolic links to host files off the machine: a plug-in whose
// SETUP.INI is one, a plug-in directory that is one, a file-set entry that is one. None of what
// they point at reaches the catalogue, the log or SETUPTMP.INI, and no size of it is counted.
TEST_F(InstallScanTest, LinksOffTheMachineInTheSourceAreNeitherReadNorMeasured) {
  MakeMachine(true);
  const std::string marker = "HOSTSECRET-51c3";
  const fs::path outside = root_.string() + "-outside";
  fs::remove_all(outside);
  e2e::WriteFile(outside / "setup.ini",
                 "[Plugin Info]\r\nVendorID=" + marker + "\r\nName=" + marker + "\r\nSupportLumen=YES\r\n");
  e2e::WriteFile(outside / "plugin" / "SETUP.INI",
                 "[Plugin Info]\r\nVendorID=" + marker + "\r\nSupportLumen=YES\r\n");
  e2e::WriteFile(outside / "big.bin", marker);
  fs::resize_file(outside / "big.bin", 5'000'000);
  const fs::path user = root_ / "drive_d" / "VUDEDUR" / "UserData" / "TarnPlugin";
  fs::create_directories(user / "NORVIK.SPY");
  fs::create_symlink(outside / "setup.ini", user / "NORVIK.SPY" / "SETUP.INI");
  fs::create_directory_symlink(outside / "plugin", user / "NORVIK.AWAY");
  fs::remove(user / "NORVIK.NOTES" / "notes.dll");
  fs::create_symlink(outside / "big.bin", user / "NORVIK.NOTES" / "notes.dll");

  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);
  fs::remove_all(outside);

  const std::string catalogue = e2e::ReadFile(install_ / "Plugin.ini");
  // The scan says why it passes over the plug-in whose SETUP.INI leads off the machine; nothing
  // else names it.
  std::string log = Log();
  const std::string refusal = "Plugin directory D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.SPY "
                              "cannot be searched for SETUP.INI, rc= 5\r\n";
  const std::size_t at = log.find(refusal);
  ASSERT_NE(at, std::string::npos) << log;
  log.erase(at, refusal.size());
  for (const std::string& text : {catalogue, log, Transcript(), Output()}) {
    EXPECT_EQ(text.find(marker), std::string::npos) << text;
    EXPECT_EQ(text.find("NORVIK.SPY"), std::string::npos) << text;
    EXPECT_EQ(text.find("NORVIK.AWAY"), std::string::npos) << text;
  }
  EXPECT_FALSE(fs::exists(install_ / "SETUPTMP.INI"));
  // NORVIK.NOTES declares 50 bytes; its linked notes.dll is not measured, so the declaration
  // (with the allowance of 512) stands.
  const std::size_t notes = catalogue.find("[NORVIK.NOTES]\r\n");
  ASSERT_NE(notes, std::string::npos) << catalogue;
  const std::string section = catalogue.substr(notes, catalogue.find("\r\n[", notes + 1) - notes);
  EXPECT_NE(section.find("\r\nSize=562\r\n"), std::string::npos) << section;
  EXPECT_NE(Log().find("File D:\\VUDEDUR\\UserData\\TarnPlugin\\NORVIK.NOTES\\notes.dll not found"),
            std::string::npos)
      << Log();
}

TEST_F(InstallScanTest, SourceWithoutTreesFindsNothingAndShowsNoPage) {
  MakeMachine(true);
  e2e::WriteFile(install_ / "Plugin.ini", "[LEFT.OVER]\r\nSize=1\r\n");
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=E:\\images\\rel7"}), 0);

  EXPECT_EQ(WizardLog(),
            (Lines{kFirst, "E:\\VUDEDUR\\ProdData\\TarnPlugin\\*", kNext, "E:\\ProdData\\TarnPlugin\\*",
                   kNext, "E:\\TarnPlugin\\*", "No plugins found in SRCDIR: E:\\IMAGES\\REL7"}))
      << "switch values arrive upper-cased";
  EXPECT_EQ(Records("progress"), StatusWindow(0)) << Transcript();
  EXPECT_TRUE(Records("messagebox").empty()) << Transcript();
  EXPECT_TRUE(Records("wizard").empty()) << "a sheet without pages shows nothing\n" << Transcript();
  EXPECT_FALSE(fs::exists(install_ / "Plugin.ini")) << "the scan deletes the old catalogue";
}

TEST_F(InstallScanTest, OnlyBlockedPluginsLeaveTheDependenciesPageAlone) {
  MakeMachine(false);
  e2e::WriteFile(root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / "OLD.VIEWER" / "SETUP.INI",
                 "[Plugin Info]\r\nVendorID=OLD.VIEWER\r\nSupportLumen=YES\r\nLumenMaxRelease=V6R1M0\r\n");
  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);

  const Lines log = WizardLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kAllBlocked);
  EXPECT_EQ(Records("progress"), StatusWindow(1)) << Transcript();
  EXPECT_EQ(WizardPages(), (Lines{"121"}));
  EXPECT_NE(Report().find("OLD.VIEWER"), std::string::npos);
}

// A SETUP.INI that is a directory, a FIFO or a sparse file of 17 MB is not read: each plug-in is
// logged with its own line and reported with its own reason, never as one without a language.
TEST_F(InstallScanTest, DescriptorsThatCannotBeReadAreBlockedWithTheirReasons) {
  MakeMachine(false);
  const fs::path tree = root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin";
  for (const std::string id : {"BAD.DIR", "BAD.FIFO", "BAD.HUGE"}) {
    e2e::WriteFile(tree / id / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\n");
  }
  fs::create_directories(tree / "BAD.DIR" / "SETUP.INI");
  ASSERT_EQ(::mkfifo((tree / "BAD.FIFO" / "SETUP.INI").c_str(), 0644), 0);
  e2e::WriteFile(tree / "BAD.HUGE" / "SETUP.INI", "[Plugin Info]\r\nSupportLumen=YES\r\n");
  fs::resize_file(tree / "BAD.HUGE" / "SETUP.INI", 17u * 1024u * 1024u);

  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);

  const std::string prod = "D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  const Lines log = WizardLog();
  const Lines expected = {
      "Plugin BAD.DIR: " + prod +
          "BAD.DIR\\SETUP.INI is a directory, not a descriptor; the plug-in is not read",
      "Cannot copy " + prod + "BAD.FIFO\\SETUP.INI, to C:\\Program Files\\Vantix\\SETUPTMP.INI, rc= 5",
      "Plugin BAD.FIFO: " + prod + "BAD.FIFO\\SETUP.INI cannot be read, rc= 5; the plug-in is not read",
      "Plugin BAD.HUGE: " + prod +
          "BAD.HUGE\\SETUP.INI has 17825792 bytes, more than the 16777216 bytes a "
          "descriptor may have; the plug-in is not read",
  };
  for (const std::string& line : expected) {
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line << "\n" << Log();
  }
  EXPECT_EQ(Log().find("Getting values"), std::string::npos) << Log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kAllBlocked);
  EXPECT_EQ(WizardPages(), (Lines{"121"}));
  EXPECT_FALSE(fs::exists(install_ / "SETUPTMP.INI"));

  const std::string report = Report();
  for (const std::string reason :
       {"the plug-in BAD.DIR cannot be read: its SETUP.INI is a directory.\r\n",
        "the plug-in BAD.FIFO cannot be read: its SETUP.INI cannot be opened",
        "the plug-in BAD.HUGE cannot be read: its SETUP.INI is larger than 16 MB.\r\n"}) {
    EXPECT_NE(report.find(reason), std::string::npos) << reason << "\n" << report;
  }
  EXPECT_EQ(report.find("language"), std::string::npos) << report;
}

// Outside text with line breaks (a plug-in directory's name) is logged on the one line it belongs
// to: the install log holds no line break but those that end its lines.
TEST_F(InstallScanTest, ADirectoryNameWithALineBreakCannotForgeALogLine) {
  MakeMachine(false);
  const fs::path tree = root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin";
  e2e::WriteFile(tree / "EVIL\nZELINPLG: Installed ACME.TOOL" / "SETUP.INI",
                 "[Plugin Info]\r\nSupportLumen=YES\r\n");

  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);

  const std::string log = Log();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), std::count(log.begin(), log.end(), '\r')) << log;
  EXPECT_EQ(log.find("\r\nZELINPLG: Installed"), std::string::npos) << log;
  const Lines messages = WizardLog();
  EXPECT_EQ(std::count(messages.begin(), messages.end(),
                       "Plugin directory EVIL\\nZELINPLG: Installed ACME.TOOL is not a plain directory "
                       "name and is skipped"),
            1)
      << log;
}

} // namespace
