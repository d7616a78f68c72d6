// Plug-ins that reach for what is not theirs, installed, updated and removed by the real program on
// sample machines: registry files that would delete or rewrite the client's, the system's or another
// plug-in's keys, a removal that would take the tool's own keys with it, and shared files that
// someone else already uses. Each is refused or confined; the client and the other plug-ins stay as
// they were, and a remove-all afterwards leaves nothing of any plug-in.
#include <algorithm>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

const std::string kClient = "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion";
const std::string kRoot = kClient + "\\Selectively_Installable_Components\\Halden Stratos\\Plugins";
const std::string kFullRoot = "HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\"
                              "Selectively_Installable_Components\\Halden Stratos\\Plugins";
const std::string kSharedDlls = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const std::string kHelp = "HKLM\\Software\\Microsoft\\Windows\\Help";
const std::string kCodePage = "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage";
const std::string kNotesShared = "C:\\Program Files\\Vantix\\Shared\\notesshr.dll";

// ASCII text as UTF-16LE with its byte-order mark.
std::string Utf16(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

class OwnershipTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(true); }

  fs::path Source(const std::string& id) const {
    return root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / id;
  }
  fs::path System() const { return root_ / "drive_c" / "Windows" / "System32"; }

  // A plug-in of one English language whose SETUP.INI holds `sets` (file sets and more); each of
  // `files` is laid beside it with its content.
  void Publish(const std::string& id, const std::string& sets,
               const std::vector<std::pair<std::string, std::string>>& files, int fixLevel = 0) {
    std::string setup = "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id +
                        "\r\nSupportLumen=YES\r\nVersion=1\r\n"
                        "Size=10\r\n";
    if (fixLevel > 0) setup += "[Service]\r\nFixLevel=" + std::to_string(fixLevel) + "\r\n";
    e2e::WriteFile(Source(id) / "SETUP.INI", setup + sets);
    e2e::WriteFile(Source(id) / "MRI2924" / "MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\nMRISize=0\r\n");
    for (const auto& [name, content] : files) e2e::WriteFile(Source(id) / name, content);
  }
  // A plug-in whose one registry file is `reg` (and one base file).
  void PublishRegistryFile(const std::string& id, const std::string& reg) {
    Publish(id, "[Base Files]\r\n1=own.dll\r\n[Registry Files]\r\n1=own.reg\r\n",
            {{"own.dll", "x"}, {"own.reg", reg}});
  }

  void InstallSilently(const std::vector<std::string>& ids) {
    std::string lines = "[Plugins]\r\n";
    for (const std::string& id : ids) lines += id + "=YES\r\n";
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", lines);
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"}), 0);
  }
  void Remove(const std::string& id) {
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool({"/REMOVE=" + id}), 0);
  }

  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // What `reg query KEY /s` prints: every value below the key, to compare before and after.
  std::string Dump(const std::string& key) {
    RunBin("reg", {"query", key, "/s"});
    return Output();
  }
  std::string Value(const std::string& key, const std::string& value) {
    if (RunBin("reg", {"query", key, "/v", value}) != 0) return "(none)";
    const std::string out = Output();
    const std::size_t type = out.find("REG_");
    if (type == std::string::npos) return out;
    const std::size_t data = out.find_first_not_of(' ', out.find(' ', type));
    return out.substr(data, out.find_first_of("\r\n", data) - data);
  }

  // Nothing of any plug-in: no record, no plug-in directory, no count of a plug-in's shared file.
  void ExpectNoPluginLeft() {
    EXPECT_FALSE(HasKey(kRoot)) << Dump(kRoot);
    EXPECT_FALSE(fs::exists(install_ / "Plugins")) << Log();
    EXPECT_FALSE(HasValue(kSharedDlls, kNotesShared));
    EXPECT_FALSE(fs::exists(install_ / "Shared" / "notesshr.dll"));
  }
};

TEST_F(OwnershipTest, RegistryFilesThatReachForWhatIsNotTheirsAreRefusedWhole) {
  InstallSilently({"NORVIK.NOTES"});
  ASSERT_TRUE(Logged("Plug-in NORVIK.NOTES was installed successfully")) << Log();
  const std::string notes = Dump(kRoot + "\\NORVIK.NOTES");
  const std::string client = Dump(kClient);
  const std::string counts = Dump(kSharedDlls);

  // Each file first sets a harmless value, which must not be imported either.
  const std::string head = "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n\"first\"=\"1\"\r\n";
  struct Hostile {
    std::string id;
    std::string reg;
  };
  const std::vector<Hostile> hostile = {
      {"EVIL.RECORD", head + "[-" + kFullRoot + "\\NORVIK.NOTES]\r\n"},
      {"EVIL.INSTALLKEY",
       head + "[-HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\Install]\r\n"},
      {"EVIL.REPOINT", head + "[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]"
                              "\r\n\"InstallPath\"=\"C:\\\\Evil\"\r\n"},
      {"EVIL.HIVE", head + "[-HKEY_LOCAL_MACHINE\\Software]\r\n"},
      {"EVIL.FORGE",
       head + "[" + kFullRoot + "\\NORVIK.NOTES]\r\n\"Installed\"=dword:00000001\r\n\"Extra\"=\"x\"\r\n"},
      {"EVIL.WIDE",
       Utf16("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Evil]\r\n"
             "\"first\"=\"1\"\r\n[-" +
             kFullRoot + "]\r\n")},
      {"EVIL.CODEPAGE", head + "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n"
                               "\"ACP\"=-\r\n"},
  };
  std::vector<std::string> ids;
  for (const Hostile& h : hostile) {
    PublishRegistryFile(h.id, h.reg);
    ids.push_back(h.id);
  }
  InstallSilently(ids);

  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.id);
    EXPECT_TRUE(Logged("\\" + h.id + "\\own.reg is refused and nothing of it is imported")) << Log();
    EXPECT_TRUE(Logged("Plug-in " + h.id + " was not installed successfully")) << Log();
    EXPECT_FALSE(fs::exists(install_ / "Plugins" / h.id));
    EXPECT_FALSE(HasKey(kRoot + "\\" + h.id));
  }
  EXPECT_FALSE(HasKey("HKLM\\Software\\Evil"));
  EXPECT_EQ(Dump(kRoot + "\\NORVIK.NOTES"), notes);
  EXPECT_EQ(Dump(kClient), client);
  EXPECT_EQ(Dump(kSharedDlls), counts);
  EXPECT_EQ(Value(kCodePage, "ACP"), "1252");
  EXPECT_TRUE(fs::exists(install_ / "Plugins" / "NORVIK.NOTES" / "notes.dll"));

  // The client still runs the tool, and a remove-all takes everything.
  fs::remove(install_ / "instlog.txt");
  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  EXPECT_TRUE(Logged("Plugins to uninstall NORVIK.NOTES")) << Log();
  ExpectNoPluginLeft();
  EXPECT_EQ(Value(kClient, "InstallPath"), "C:\\Program Files\\Vantix");
}

TEST_F(OwnershipTest, ARemovalTakesBackTheValuesItAddedToTheToolsKeysAndNothingElse) {
  InstallSilently({"NORVIK.NOTES"});
  const std::string notes = Dump(kRoot + "\\NORVIK.NOTES");
  PublishRegistryFile(
      "NORVIK.ADDER",
      "REGEDIT4\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]\r\n"
      "\"C:\\\\Adder\\\\adder.dll\"=dword:00000001\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help]\r\n\"adder.hlp\"=\"C:\\\\Adder\"\r\n"
      "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"AdderCP\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]\r\n\"AdderSetting\"=\"on\"\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Adder\\Settings]\r\n\"Dir\"=\"%VANTIX%\"\r\n");
  InstallSilently({"NORVIK.ADDER"});
  ASSERT_TRUE(Logged("Plug-in NORVIK.ADDER was installed successfully")) << Log();
  ASSERT_TRUE(HasValue(kSharedDlls, "C:\\Adder\\adder.dll"));
  ASSERT_EQ(Value(kClient, "AdderSetting"), "on");
  // The installed copy of the file, changed since, has no say in what the removal takes.
  e2e::WriteFile(install_ / "Plugins" / "NORVIK.ADDER" / "own.reg",
                 "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion]\r\n"
                 "\"InstallPath\"=\"x\"\r\n[" +
                     kFullRoot +
                     "\\NORVIK.NOTES]\r\n\"Installed\"=dword:1\r\n\"Name\"=\"x\"\r\n"
                     "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]\r\n");

  Remove("NORVIK.ADDER");

  EXPECT_TRUE(
      Logged("Previous values from C:\\Program Files\\Vantix\\Plugins\\NORVIK.ADDER\\own.reg removed"))
      << Log();
  EXPECT_FALSE(HasValue(kSharedDlls, "C:\\Adder\\adder.dll"));
  EXPECT_FALSE(HasValue(kHelp, "adder.hlp"));
  EXPECT_FALSE(HasValue(kCodePage, "AdderCP"));
  EXPECT_FALSE(HasValue(kClient, "AdderSetting"));
  EXPECT_FALSE(HasKey("HKLM\\Software\\Adder"));
  // What others keep under the same keys stays.
  EXPECT_EQ(Value(kSharedDlls, kNotesShared), "0x1");
  EXPECT_EQ(Value(kCodePage, "ACP"), "1252");
  EXPECT_EQ(Value(kClient, "InstallPath"), "C:\\Program Files\\Vantix");
  EXPECT_EQ(Dump(kRoot + "\\NORVIK.NOTES"), notes);
  EXPECT_FALSE(HasKey(kRoot + "\\NORVIK.ADDER"));
}

// Without the list of what it added (a plug-in installed by an earlier version of the tool), the
// removal form of its file is imported: a protected key loses neither itself nor any of its values.
TEST_F(OwnershipTest, ARemovalWithoutTheListKeepsEveryProtectedKeyWhole) {
  InstallSilently({"NORVIK.NOTES"});
  const std::string notes = Dump(kRoot + "\\NORVIK.NOTES");
  PublishRegistryFile(
      "NORVIK.OLDER",
      "REGEDIT4\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs]\r\n"
      "\"C:\\\\Older\\\\older.dll\"=dword:00000001\r\n"
      "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\Nls\\CodePage]\r\n\"OlderCP\"=\"1\"\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Older]\r\n\"Dir\"=\"x\"\r\n");
  InstallSilently({"NORVIK.OLDER"});
  ASSERT_TRUE(Logged("Plug-in NORVIK.OLDER was installed successfully")) << Log();
  ASSERT_EQ(RunBin("reg", {"delete", kRoot + "\\NORVIK.OLDER\\Owned Registry", "/f"}), 0) << Output();
  // Nor did its list say which files it counted.
  const fs::path kept = install_ / "Plugins" / "NORVIK.OLDER" / "PLUGIN.INI";
  std::string list = e2e::ReadFile(kept);
  list.erase(list.find("[NORVIK.OLDER Counted Files]"));
  e2e::WriteFile(kept, list);

  Remove("NORVIK.OLDER");

  EXPECT_TRUE(
      Logged("Previous values from C:\\Program Files\\Vantix\\Plugins\\NORVIK.OLDER\\own.reg removed"))
      << Log();
  EXPECT_FALSE(HasKey("HKLM\\Software\\Older"));
  EXPECT_EQ(Value(kSharedDlls, kNotesShared), "0x1");
  EXPECT_EQ(Value(kCodePage, "ACP"), "1252");
  EXPECT_EQ(Dump(kRoot + "\\NORVIK.NOTES"), notes);
  // Whose they are cannot be told, so the values it set there stay too.
  EXPECT_TRUE(HasValue(kCodePage, "OlderCP"));
}

TEST_F(OwnershipTest, AFileSomeoneElseUsesStaysWhenThePluginThatLaidItDownGoes) {
  InstallSilently({"NORVIK.NOTES"});
  // A system file the PC had without a use count, and the shared file NORVIK.NOTES counts.
  e2e::WriteFile(System() / "mfc42.dll", "the system's");
  Publish("NORVIK.SHARER", "[System Files]\r\n1=mfc42.dll\r\n", {{"mfc42.dll", "the sharer's"}});
  InstallSilently({"NORVIK.SHARER"});
  ASSERT_TRUE(Logged("Plug-in NORVIK.SHARER was installed successfully")) << Log();
  EXPECT_EQ(Value(kSharedDlls, "C:\\Windows\\System32\\mfc42.dll"), "0x2");

  // A fix level that lays down NORVIK.NOTES' counted file.
  Publish("NORVIK.SHARER", "[System Files]\r\n1=mfc42.dll\r\n[Service Shared Files]\r\n1=notesshr.dll\r\n",
          {{"mfc42.dll", "the sharer's"}, {"notesshr.dll", "the sharer's"}}, 1);
  fs::remove(install_ / "instlog.txt");
  ASSERT_EQ(RunTool({"/CALLER=WI", "/MINORUPG", "/SRCDIR=D:\\"}), 0);
  ASSERT_TRUE(Logged("C:\\Program Files\\Vantix\\Shared\\notesshr.dll")) << Log();
  EXPECT_EQ(Value(kSharedDlls, kNotesShared), "0x2");

  Remove("NORVIK.SHARER");
  EXPECT_TRUE(fs::exists(System() / "mfc42.dll"));
  EXPECT_EQ(Value(kSharedDlls, "C:\\Windows\\System32\\mfc42.dll"), "0x1");
  EXPECT_TRUE(fs::exists(install_ / "Shared" / "notesshr.dll"));
  EXPECT_EQ(Value(kSharedDlls, kNotesShared), "0x1");
  EXPECT_EQ(Value(kRoot + "\\NORVIK.NOTES", "Installed"), "0x1");

  fs::remove(install_ / "instlog.txt");
  ASSERT_EQ(RunTool({"/REMOVEPROD"}), 0);
  ExpectNoPluginLeft();
  EXPECT_TRUE(fs::exists(System() / "mfc42.dll")) << "its first user is still counted";
}

} // namespace
