// Hostile Eclipse help against the real program on a sample machine: a plug-in whose EclipseDirName
// is the Eclipse plug-ins directory itself, an archive that is a tar to one reader and a zip to the
// jar tool, and an archive that would fill the disk. Each is refused or confined with its reason in
// the log, the sample Ledger's help stays whole, and /REMOVEPROD leaves nothing of any plug-in.
// Without a Java runtime on the machine (make-machine found no JDK) the Ledger cannot unpack its
// help and is not installed: the refusals and the removal are still checked.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"
#include "tests/common/ZipArchive.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

const std::string kRoot = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
                          "Components\\Halden Stratos\\Plugins";
const std::string kLedgerPage = "<html><body><h1>Ledger Views</h1></body></html>\n";

class EclipseHelpTest : public MachineTest {
protected:
  void SetUp() override {
    MakeMachine(true);
    java_ = fs::exists(install_ / "JRE" / "bin" / "javaw.exe");
  }

  // Publishes plug-in `id` in the product-data tree on D:\ with one language, MRI2924, whose
  // Eclipse help archive holds `archive`.
  void Publish(const std::string& id, const std::string& eclipseDir, const std::string& archive) {
    const fs::path dir = root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / id;
    e2e::WriteFile(dir / "SETUP.INI",
                   "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id +
                       "\r\nDescription=Hostile help\r\nSupportLumen=YES\r\nVersion=1\r\nSize=10\r\n"
                       "EclipseHelp=YES\r\n\r\n[Eclipse]\r\nEclipseDirName=" +
                       eclipseDir + "\r\nEclipseZipFile=help.zip\r\n\r\n[Base Files]\r\n1=hostile.dll\r\n");
    e2e::WriteFile(dir / "hostile.dll", "hostile");
    e2e::WriteFile(dir / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\nMRISize=0\r\n");
    e2e::WriteFile(dir / "MRI2924" / "help.zip", archive);
  }

  // A silent install of the plug-ins `lines` name, with a fresh log afterwards.
  void InstallSilently(const std::string& lines) {
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", "[Plugins]\r\n" + lines);
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0);
  }

  bool Logged(const std::string& message) const { return Log().find(message) != std::string::npos; }
  bool HasRecord(const std::string& id) { return RunBin("reg", {"query", kRoot + "\\" + id}) == 0; }
  fs::path Eclipse() const { return install_ / "eclipse" / "plugins"; }

  // The Ledger's help, when the machine has the Java runtime that unpacks it.
  void ExpectLedgerHelp() {
    if (!java_) return;
    EXPECT_EQ(e2e::ReadFile(Eclipse() / "com.norvik.ledger.help" / "index.html"), kLedgerPage) << Log();
  }
  void InstallLedgerAnd(const std::string& id) {
    InstallSilently(id + "=YES\r\nNORVIK.LEDGER=YES\r\nNORVIK.NOTES=YES\r\n");
    EXPECT_TRUE(Logged("Plug-in " + id + " was installed successfully")) << Log();
    EXPECT_TRUE(Logged("Plug-in NORVIK.NOTES was installed successfully")) << Log();
    if (java_) {
      EXPECT_TRUE(Logged("Plug-in NORVIK.LEDGER was installed successfully")) << Log();
    }
    ExpectLedgerHelp();
  }

  // Any file named `name` anywhere in the machine.
  std::vector<fs::path> Found(const std::string& name) const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.path().filename() == name) found.push_back(entry.path());
    }
    return found;
  }

  // /REMOVEPROD removes every plug-in: no record, no plug-in directory, no Eclipse help left.
  void ExpectRemoveAllLeavesNothing() {
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
    EXPECT_NE(RunBin("reg", {"query", kRoot}), 0) << Log();
    EXPECT_FALSE(fs::exists(install_ / "Plugins")) << Log();
    std::vector<std::string> left;
    if (fs::exists(Eclipse())) {
      for (const auto& entry : fs::directory_iterator(Eclipse()))
        left.push_back(entry.path().filename().string());
    }
    EXPECT_TRUE(left.empty()) << left.front();
  }

  bool java_ = false;
};

TEST_F(EclipseHelpTest, ADotEclipseDirNameNeverRemovesTheOtherPluginsHelp) {
  Publish("HOSTILE.DOTS", ".", zel::test::Zip({{"hostile.dots/index.html", "dots"}}));
  InstallLedgerAnd("HOSTILE.DOTS");
  EXPECT_TRUE(
      Logged("Plugin HOSTILE.DOTS: the EclipseDirName . is not a single plain directory name and is ignored"))
      << Log();
  EXPECT_TRUE(
      Logged("Plugin HOSTILE.DOTS has no usable EclipseDirName (\"\"); its Eclipse help is not installed"))
      << Log();
  EXPECT_FALSE(fs::exists(Eclipse() / "hostile.dots"));

  // A record changed afterwards to name the whole directory is refused as it is read.
  ASSERT_EQ(RunBin("reg", {"add", kRoot + "\\HOSTILE.DOTS", "/v", "EclipseHelp", "/t", "REG_DWORD", "/d", "1",
                           "/f"}),
            0);
  ASSERT_EQ(RunBin("reg", {"add", kRoot + "\\HOSTILE.DOTS", "/v", "EclipseDirName", "/t", "REG_SZ", "/d", ".",
                           "/f"}),
            0);
  fs::remove(install_ / "Plugin.ini");
  fs::remove(install_ / "instlog.txt");
  ASSERT_EQ(RunTool({"/CALLER=WI", "/REMOVE=HOSTILE.DOTS"}), 0);
  EXPECT_FALSE(HasRecord("HOSTILE.DOTS")) << Log();
  EXPECT_TRUE(
      Logged("Plugin HOSTILE.DOTS: the EclipseDirName . of its registry record is not a directory below the "
             "Eclipse plug-ins; its Eclipse help is treated as absent"))
      << Log();
  EXPECT_TRUE(fs::exists(Eclipse()));
  ExpectLedgerHelp();
  ExpectRemoveAllLeavesNothing();
}

TEST_F(EclipseHelpTest, AnArchiveThatIsATarToOneReaderAndAZipToTheJarToolIsRefused) {
  // Read as a tar, the file is one harmless entry; the zip inside climbs to C:\Program Files.
  Publish("HOSTILE.POLY", "hostile.poly",
          zel::test::TarZip({{"hostile.poly/index.html", "poly"}, {"..\\..\\..\\evil.txt", "evil"}}, true));
  InstallLedgerAnd("HOSTILE.POLY");
  EXPECT_TRUE(Logged(
      "Plugin HOSTILE.POLY: the archive C:\\Program Files\\Vantix\\eclipse\\plugins\\help.zip cannot be "
      "read, rc= 13; it is not unpacked"))
      << Log();
  EXPECT_TRUE(Found("evil.txt").empty()) << Found("evil.txt").front();
  EXPECT_FALSE(fs::exists(Eclipse() / "hostile.poly"));
  EXPECT_FALSE(fs::exists(Eclipse() / "help.zip"));
  ExpectRemoveAllLeavesNothing();
}

TEST_F(EclipseHelpTest, AnArchiveLargerThanTheFreeSpaceIsRefusedAndThePluginsAfterItInstall) {
  // A disk with 4 MiB free, and an archive that unpacks to 6 MiB.
  e2e::WriteFile(root_ / "free-space", "C: 4194304\n");
  Publish("HOSTILE.BOMB", "hostile.bomb",
          zel::test::Zip({{"hostile.bomb/fill.bin", std::string(6u << 20, '0')}}));
  InstallLedgerAnd("HOSTILE.BOMB");
  EXPECT_TRUE(Logged(
      "Plugin HOSTILE.BOMB: the archive C:\\Program Files\\Vantix\\eclipse\\plugins\\help.zip unpacks to "
      "6291456 bytes, more than the 4194304 bytes free in C:\\Program Files\\Vantix\\eclipse\\plugins; "
      "it is not unpacked"))
      << Log();
  EXPECT_FALSE(fs::exists(Eclipse() / "hostile.bomb"));
  EXPECT_FALSE(fs::exists(Eclipse() / "help.zip"));
  ExpectRemoveAllLeavesNothing();
}

} // namespace
