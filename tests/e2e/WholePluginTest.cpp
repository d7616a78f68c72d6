// Plug-ins published with a vendor's ordinary mistakes, installed silently, upgraded and removed by
// the real program on a sample machine: a file-set entry that leads out of its directory, a file
// the source lacks, a gap in the numbering, a version or fix level that is no number. A plug-in is
// installed whole or refused with nothing of it laid down, the log says why, and a remove-all
// afterwards leaves nothing of any plug-in.
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

const std::string kRoot =
    "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
    "Halden Stratos\\Plugins";
const std::string kSharedDlls = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

class WholePluginTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(true); }

  fs::path Prod() const { return root_ / "drive_d" / "VUDEDUR" / "ProdData"; }
  fs::path Source(const std::string& id) const { return Prod() / "TarnPlugin" / id; }
  fs::path System() const { return root_ / "drive_c" / "Windows" / "System32"; }

  // A plug-in of one English language: `info` goes into [Plugin Info] after the identity, `sets`
  // after it; each of `files` (relative to the plug-in's directory) is laid down.
  void Publish(const std::string& id, const std::string& info, const std::string& sets,
               const std::vector<std::string>& files) {
    e2e::WriteFile(Source(id) / "SETUP.INI", "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id +
                                                 "\r\nSupportLumen=YES\r\nSize=10\r\n" + info + sets);
    e2e::WriteFile(Source(id) / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\nMRISize=0\r\n");
    for (const std::string& file : files) e2e::WriteFile(Source(id) / file, id + " " + file);
  }

  void InstallSilently(const std::vector<std::string>& ids) {
    std::string lines = "[Plugins]\r\n";
    for (const std::string& id : ids) lines += id + "=YES\r\n";
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", lines);
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0) << Output();
  }
  void Upgrade() {
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/CALLER=WI", "/MINORUPG", "/SRCDIR=D:\\"}), 0) << Output();
  }
  void RemoveAll() {
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0) << Output();
  }

  bool Logged(const std::string& message) const {
    return Log().find("ZELINPLG: " + message + "\r\n") != std::string::npos;
  }
  // dependency.txt as ASCII text (its bytes are UTF-16LE with a byte-order mark).
  std::string Report() const {
    const std::string bytes = e2e::ReadFile(install_ / "dependency.txt");
    std::string text;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
    return text;
  }

  // Nothing of the plug-in: no directory of its own or of a language, no record, and no file or
  // use count of its system set.
  void ExpectNothingOf(const std::string& id, const std::string& systemFile) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(fs::exists(install_ / "Plugins" / id)) << Log();
    EXPECT_FALSE(fs::exists(install_ / "MRI2924" / id));
    EXPECT_FALSE(HasKey(kRoot + "\\" + id));
    if (!systemFile.empty()) {
      EXPECT_FALSE(fs::exists(System() / systemFile));
      EXPECT_FALSE(HasValue(kSharedDlls, "C:\\Windows\\System32\\" + systemFile));
    }
  }
};

TEST_F(WholePluginTest, APluginWithARefusedOrMissingEntryIsInstalledWholeOrNotAtAll) {
  const std::string src = "D:\\VUDEDUR\\ProdData\\TarnPlugin\\";
  // What the entry that leads out names is there: only the refusal keeps it from being copied.
  e2e::WriteFile(Prod() / "full.dll", "not the plug-in's");
  // Each plug-in that is refused has a system file before the entry that refuses it, which the
  // install would have copied and counted first.
  Publish("VENDOR.OUT", "Version=1\r\n",
          "[System Files]\r\n1=outsys.dll\r\n[Base Files]\r\n1=..\\..\\full.dll\r\n2=full.cfg\r\n",
          {"outsys.dll", "full.cfg"});
  Publish("VENDOR.GONE", "Version=1\r\n",
          "[System Files]\r\n1=gonesys.dll\r\n[Base Files]\r\n1=full.dll\r\n2=full.cfg\r\n",
          {"gonesys.dll", "full.dll"});
  Publish("VENDOR.TEXTS", "Version=1\r\n",
          "[System Files]\r\n1=textsys.dll\r\n[Base Files]\r\n1=full.dll\r\n[MRI "
          "Files]\r\n1=gone.txt\r\n2=texts.txt\r\n",
          {"textsys.dll", "full.dll", "MRI2924/texts.txt"});
  // A gap in the vendor's numbering ends the list, as it always did, and is named.
  Publish("VENDOR.GAP", "Version=1\r\n",
          "[Base Files]\r\n1=full.dll\r\n3=full.cfg\r\n[MRI Files]\r\n01=texts.txt\r\n",
          {"full.dll", "full.cfg", "MRI2924/texts.txt"});

  InstallSilently({"NORVIK.NOTES", "VENDOR.OUT", "VENDOR.GONE", "VENDOR.TEXTS", "VENDOR.GAP"});

  EXPECT_TRUE(
      Logged("Plugin VENDOR.OUT: [Base Files] 1=..\\..\\full.dll leads out of its directory; the plug-in "
             "cannot be installed"))
      << Log();
  EXPECT_TRUE(Logged("Plugin VENDOR.GONE: " + src +
                     "VENDOR.GONE\\full.cfg of [Base Files] is not in its source, rc= 2"))
      << Log();
  EXPECT_TRUE(Logged("Plugin VENDOR.TEXTS: " + src +
                     "VENDOR.TEXTS\\MRI2924\\gone.txt of [MRI Files] is not in its "
                     "source, rc= 2"))
      << Log();
  for (const std::string id : {"VENDOR.OUT", "VENDOR.GONE", "VENDOR.TEXTS"}) {
    EXPECT_TRUE(Logged("Plug-in " + id +
                       " is not installed: its source does not hold every file its SETUP.INI lists; "
                       "nothing of it is laid down"))
        << Log();
    EXPECT_NE(Log().find("ZELINPLG: Plug-in " + id + " was not installed successfully"), std::string::npos)
        << Log();
    EXPECT_FALSE(Logged("Plug-in " + id + " was installed successfully")) << Log();
  }
  ExpectNothingOf("VENDOR.OUT", "outsys.dll");
  ExpectNothingOf("VENDOR.GONE", "gonesys.dll");
  ExpectNothingOf("VENDOR.TEXTS", "textsys.dll");
  EXPECT_FALSE(fs::exists(install_ / "full.dll"));

  EXPECT_TRUE(Logged(
      "Plugin VENDOR.GAP: [Base Files] 3=full.cfg is not read: the numbering of [Base Files] stops at 2"))
      << Log();
  EXPECT_TRUE(Logged(
      "Plugin VENDOR.GAP: [MRI Files] 01=texts.txt is not read: the numbering of [MRI Files] stops at 1"))
      << Log();
  EXPECT_TRUE(Logged("Plug-in VENDOR.GAP was installed successfully")) << Log();
  EXPECT_TRUE(fs::exists(install_ / "Plugins" / "VENDOR.GAP" / "full.dll"));
  EXPECT_FALSE(fs::exists(install_ / "Plugins" / "VENDOR.GAP" / "full.cfg"));
  EXPECT_TRUE(Logged("Plug-in NORVIK.NOTES was installed successfully")) << Log();

  RemoveAll();
  EXPECT_FALSE(HasKey(kRoot)) << Log();
  EXPECT_FALSE(fs::exists(install_ / "Plugins")) << Log();
  EXPECT_FALSE(fs::exists(install_ / "MRI2924" / "VENDOR.GAP"));
  for (const std::string file : {"outsys.dll", "gonesys.dll", "textsys.dll"})
    EXPECT_FALSE(HasValue(kSharedDlls, "C:\\Windows\\System32\\" + file)) << file;
}

// "-3" would be recorded as 0xFFFFFFFD, above every later version and fix level: such a descriptor
// is refused like one that cannot be read, and the installed plug-in keeps taking later updates.
TEST_F(WholePluginTest, AVersionOrFixLevelThatIsNoNumberRefusesTheDescriptor) {
  Publish("VENDOR.MINUS", "Version=-3\r\n",
          "[System Files]\r\n1=minussys.dll\r\n[Base Files]\r\n1=full.dll\r\n", {"minussys.dll", "full.dll"});
  const std::string fixed = "[Base Files]\r\n1=full.dll\r\n[Service Base Files]\r\n1=full.dll\r\n";
  Publish("VENDOR.LEVEL", "Version=1\r\n", "[Service]\r\nFixLevel=1\r\n" + fixed, {"full.dll"});
  InstallSilently({"VENDOR.MINUS", "VENDOR.LEVEL"});

  EXPECT_TRUE(
      Logged("Plugin VENDOR.MINUS: [Plugin Info] Version=-3 is not a whole number from 0 to 2147483647; the "
             "plug-in is not read"))
      << Log();
  EXPECT_NE(Report().find(
                "Cannot install: the plug-in VENDOR.MINUS cannot be read: its SETUP.INI gives a Version or "
                "FixLevel that is not a whole number from 0 to 2147483647."),
            std::string::npos)
      << Report();
  ExpectNothingOf("VENDOR.MINUS", "minussys.dll");
  ASSERT_TRUE(Logged("Plug-in VENDOR.LEVEL was installed successfully")) << Log();
  ASSERT_EQ(Dword(kRoot + "\\VENDOR.LEVEL", "CurrentFixLevel"), "0x1");

  // A fix level below 0 is not taken, nor recorded.
  Publish("VENDOR.LEVEL", "Version=1\r\n", "[Service]\r\nFixLevel=-3\r\n" + fixed, {"full.dll"});
  Upgrade();
  EXPECT_TRUE(
      Logged("Plugin VENDOR.LEVEL: [Service] FixLevel=-3 is not a whole number from 0 to 2147483647; the "
             "plug-in is not read"))
      << Log();
  EXPECT_TRUE(Logged("Plug-in VENDOR.LEVEL is not updated: its SETUP.INI was refused")) << Log();
  EXPECT_EQ(Dword(kRoot + "\\VENDOR.LEVEL", "CurrentFixLevel"), "0x1");
  EXPECT_EQ(Dword(kRoot + "\\VENDOR.LEVEL", "CurrentVersion"), "0x1");
  EXPECT_EQ(Dword(kRoot + "\\VENDOR.LEVEL", "Installed"), "0x1") << "the installed copy stays";

  // The next fix level is still taken.
  Publish("VENDOR.LEVEL", "Version=1\r\n", "[Service]\r\nFixLevel=2\r\n" + fixed, {"full.dll"});
  Upgrade();
  EXPECT_EQ(Dword(kRoot + "\\VENDOR.LEVEL", "CurrentFixLevel"), "0x2") << Log();

  RemoveAll();
  EXPECT_FALSE(HasKey(kRoot)) << Log();
  EXPECT_FALSE(fs::exists(install_ / "Plugins")) << Log();
}

} // namespace
