// Install: a plug-in laid down from its source with the lists of the catalogue, on a machine root
// with the real REGEDIT, the stand-in plugprog.exe as its programs and the host's Java runtime
// unpacking its help archive; failures made with FaultPlatform.
#include <gmock/gmock.h>

#include <cctype>
#include <optional>

#include "platform/FaultPlatform.h"
#include "plugin/CatalogueKeys.h"
#include "support/CinReg.h"
#include "tests/common/ZipArchive.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

using Lines = std::vector<std::string>;
using ::testing::HasSubstr;
using zel::test::Zip;
using zel::test::ZipEntry;

// Tests that zelPlugin::Install lays a plug-in down end to end. Each test builds a source under
// C:\Src with MakePlugin, AddFile and a generated SETUP.INI, and lets ReadSetupIni fill the
// catalogue. It then calls Install and checks the copied files, the registry values, the order of
// the install log and the lines plugprog.exe wrote to C:\plugprog.log. The InstallTest fixture
// prepares the machine root for every test and provides readers for the log, the plug-in record
// and SharedDLLs counts. Two parameterised suites walk tables: ArchiveCases supplies help archives
// that must be refused, and FailureCases supplies one platform failure or failing program per row
// through FaultPlatform. Tests that unpack help call InstallJava first and return when the test is
// skipped.
const std::wstring kId = L"P.RICH";
// Target of the base, registry and Java files; kDst below is the same path in narrow form, as the
// log prints it.
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\P.RICH";
const std::wstring kSystemDir = L"C:\\Windows\\System32";
const std::wstring kSharedDir = kInstallPath + L"\\Shared";
const std::wstring kEclipseDir = kInstallPath + L"\\eclipse\\plugins";
const std::wstring kHelpKey = L"Software\\Microsoft\\Windows\\Help";
// Narrow forms of SourceDir(kId) and kPluginDir, used only to build expected log lines; they must
// agree with the wide paths, which puts kInstallPath at C:\Vantix.
const std::string kSrc = "C:\\Src\\P.RICH";
const std::string kDst = "C:\\Vantix\\Plugins\\P.RICH";

// One-entry archive copied into both language directories of the source; with EclipseHelp=YES the
// install is expected to unpack its index.html below kEclipseDir.
const std::string kHelpZip = Zip({{"com.p.help/index.html", "<html>rich</html>"}});

// The host's java: $JAVA_HOME/bin/java, else the first on PATH.
fs::path HostJava() {
  // JAVA_HOME is used only when bin/java really exists under it; otherwise the PATH search below
  // decides.
  if (const char* home = std::getenv("JAVA_HOME"); home && fs::exists(fs::path(home) / "bin" / "java"))
    return fs::path(home) / "bin" / "java";
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "";
  // The bound is `<=` so the piece after the last colon is still tried: for "/a:/b", end becomes 4
  // and then npos (set to the size), and at passes the size after "/b". An empty PATH gives one
  // empty piece, which is skipped, and the loop ends.
  for (std::size_t at = 0; at <= list.size();) {
    std::size_t end = list.find(':', at);
    if (end == std::string::npos) end = list.size();
    const fs::path candidate = fs::path(list.substr(at, end - at)) / "java";
    // An empty piece, as in "/a::/b", is skipped instead of being taken as "java" relative to the
    // working directory.
    if (!list.substr(at, end - at).empty() && fs::exists(candidate)) return candidate;
    at = end + 1;
  }
  // An empty path means no java was found; InstallJava asserts on it.
  return {};
}

// What a variant of the rich plug-in changes.
struct Variant {
  // The defaults describe the plain rich plug-in; tests override single fields with designated
  // initializers, as kWithHelp does.
  std::string preProgram = "CmdLine=/pre\r\n";
  std::string postProgram = "CmdLine=/post\r\n";
  std::string baseFiles = "1=rich.dll\r\n2=post.exe\r\n";
  // Shrunk or renumbered by the tests that probe how a language's Java list ends at a gap.
  std::string java2938 = "1=de1.jar\r\n2=de2.jar\r\n";
  // The tests that do not look at the help archive install none: the Java runtime is the host's.
  std::string eclipseHelp = "NO";
  // Written as EclipseDirName; the test of odd directory names replaces it per row.
  std::string eclipseDir = "com.p.help";
};
// Only the help flag differs, so every test using it needs InstallJava to unpack help.zip.
const Variant kWithHelp{.eclipseHelp = "YES"};

// Lines end in CRLF, and each list section is numbered from 1. Pre-install runs setup\pre.exe from
// the source, while post-install names post.exe, which is also base file 2, so it runs from kDst
// after the copy. The upgrade programs keep fixed command lines (/preup, /postup), so a major
// upgrade can be recognised in plugprog.log.
std::string SetupIni(const Variant& v) {
  return "[Plugin Info]\r\nVendorID=P.RICH\r\nName=Rich\r\nDescription=All of it\r\nSupportLumen=YES\r\n"
         "JavaPlugin=YES\r\nEclipseHelp=" +
         v.eclipseHelp +
         "\r\nLumenMinRelease=V6R1M0\r\nLumenMaxRelease=V7R9M9\r\n"
         "Version=1\r\nSize=10\r\n"
         "[Eclipse]\r\nEclipseDirName=" +
         v.eclipseDir +
         "\r\nEclipseZipFile=help.zip\r\n"
         "[Base Files]\r\n" +
         v.baseFiles +
         "[System Files]\r\n1=richsys.dll\r\n"
         "[Shared Files]\r\n1=richshr.dll\r\n"
         "[Core Files]\r\n1=richcore.dll\r\n"
         "[Registry Files]\r\n1=rich.reg\r\n"
         "[MRI Files]\r\n1=richmri.dll\r\n"
         "[Help Files]\r\n1=rich.hlp\r\n"
         "[Java MRI2924]\r\n1=en1.jar\r\n2=en2.jar\r\n3=en3.jar\r\n"
         "[Java MRI2938]\r\n" +
         v.java2938 + "[PreInstallProgram]\r\nProgram=setup\\pre.exe\r\n" + v.preProgram +
         "[PostInstallProgram]\r\nProgram=post.exe\r\n" + v.postProgram +
         "[PreUpgradeProgram]\r\nProgram=setup\\pre.exe\r\nCmdLine=/preup\r\n"
         "[PostUpgradeProgram]\r\nProgram=post.exe\r\nCmdLine=/postup\r\n";
}

// The %VANTIX% and %WINSYSDIR% macros must be replaced before import; the first test reads Dir and
// Sys back as the install path and the system directory. "Plain" carries no macro.
const std::string kRegFile =
    "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Rich]\r\n"
    "\"Dir\"=\"%VANTIX%\\Plugins\\P.RICH\"\r\n\"Sys\"=\"%WINSYSDIR%\\richsys.dll\"\r\n\"Plain\"=\"x\"\r\n";

class InstallTest : public PluginTest {
protected:
  // Each test starts from the base fixture's machine root with REGEDIT installed, the shared,
  // Eclipse and both language roots created, and InstallPart run for MRI2938.
  void SetUp() override {
    PluginTest::SetUp();
    InstallRegedit();
    for (const std::wstring& dir :
         {kSharedDir, kEclipseDir, kInstallPath + L"\\MRI2924", kInstallPath + L"\\MRI2938"})
      fs::create_directories(Host(dir));
    InstallPart(L"MRI2938");
    // Reset here and in TearDown so the major-upgrade test cannot leave upgrade programs selected
    // for the tests that follow.
    g_bMajorUpgrade = false;
  }
  void TearDown() override {
    g_bMajorUpgrade = false;
    PluginTest::TearDown();
  }

  // The rich plug-in in C:\Src\P.RICH, read as the scan reads it (the catalogue holds its lists).
  std::unique_ptr<zelPlugin> Rich(const Variant& v = {}) {
    // MakePlugin writes SETUP.INI into the source; plugprog.exe is then copied as both programs,
    // so each program run leaves lines in C:\plugprog.log for Recorded to read.
    auto plugin = MakePlugin(kId, SetupIni(v));
    const fs::path plugprog = fs::path(ZEL_BIN_DIR) / "plugprog.exe";
    for (const std::wstring& program :
         {SourceDir(kId) + L"\\setup\\pre.exe", SourceDir(kId) + L"\\post.exe"}) {
      fs::create_directories(Host(program).parent_path());
      // copy_file without options fails when the target exists, so tests that call Rich again
      // remove SourceDir(kId) first.
      fs::copy_file(plugprog, Host(program));
    }
    // post.exe is left out because it was copied as a program above.
    for (const wchar_t* file : {L"rich.dll", L"richsys.dll", L"richshr.dll", L"richcore.dll"})
      AddFile(kId, file, 10);
    WriteBytes(SourceDir(kId) + L"\\rich.reg", kRegFile);
    // Both languages get the same three file names, with contents that name the language, so a
    // test can tell an MRI2924 copy from an MRI2938 copy.
    for (const wchar_t* language : {L"MRI2924", L"MRI2938"}) {
      AddLanguage(kId, language, "Version=1\r\nMRISize=10\r\n");
      const std::wstring dir = std::wstring(language) + L"\\";
      WriteBytes(SourceDir(kId) + L"\\" + dir + L"richmri.dll", Utf8(language) + " texts");
      WriteBytes(SourceDir(kId) + L"\\" + dir + L"rich.hlp", Utf8(language) + " help");
      // The archive named by EclipseZipFile; it is copied from a language directory, not from the
      // source root.
      WriteBytes(SourceDir(kId) + L"\\" + dir + L"help.zip", kHelpZip);
    }
    for (const wchar_t* jar : {L"MRI2924\\en1.jar", L"MRI2924\\en2.jar", L"MRI2924\\en3.jar",
                               L"MRI2938\\de1.jar", L"MRI2938\\de2.jar"})
      AddFile(kId, jar, 5);
    // The read fills the catalogue Plugin.ini with the numbered lists that Install later reads;
    // two languages are expected, MRI2924 first.
    plugin->ReadSetupIni();
    EXPECT_FALSE(plugin->IsBlocked());
    EXPECT_EQ(plugin->GetMRICount(), 2u);
    return plugin;
  }
  // The client's Java runtime as make-machine lays it down.
  // The caller returns when IsSkipped().
  void InstallJava() {
    // On Windows the real javaw.exe serves and nothing is written. Elsewhere javaw.exe becomes a
    // shell script that hands the host java and all arguments to make-machine-javaw.
    ZEL_NEEDS_EMULATED_MACHINE("the client's Java runtime is the host's JDK behind a script");
#if defined(_WIN32)
    return;
#endif
    const fs::path java = HostJava();
    ASSERT_FALSE(java.empty()) << "no java on this host (scripts/install-deps installs a JDK)";
    WriteBytes(kInstallPath + L"\\JRE\\bin\\javaw.exe",
               "#!/bin/sh\nexec \"" + (fs::path(ZEL_BIN_DIR) / "make-machine-javaw").string() + "\" \"" +
                   java.string() + "\" \"$@\"\n");
    // The script is made executable so that starting javaw.exe runs it.
    fs::permissions(Host(kInstallPath + L"\\JRE\\bin\\javaw.exe"), fs::perms::owner_exec,
                    fs::perm_options::add);
  }

  // Whether `expected` appear in the log in this order (other lines may come between).
  ::testing::AssertionResult LoggedInOrder(const Lines& expected) const {
    // The scan is greedy: each expected line takes the first equal message after the previous
    // match. With expected {A, B} and messages {B, A, B}, A matches at 1 and B at 2. Lines must
    // match whole, and an empty list always succeeds.
    const Lines messages = Messages();
    std::size_t at = 0;
    for (const std::string& line : expected) {
      while (at < messages.size() && messages[at] != line) ++at;
      if (at == messages.size()) return ::testing::AssertionFailure() << "not found in order: " << line;
      ++at;
    }
    return ::testing::AssertionSuccess();
  }
  Lines Recorded() const {
    Lines lines;
    // Lines are split on CRLF; a final piece without CRLF is dropped, so "x\r\ny" gives only "x".
    const std::string text = ReadBytes(L"C:\\plugprog.log");
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
  static std::wstring RegString(const std::wstring& key, const std::wstring& name) {
    // Tests compare the result with L"" to mean that no value is there.
    return CinReg(key, 0x20019, pf::kHkeyLocalMachine).ReadString(name);
  }
  static std::uint32_t RecordInstalled() {
    // 99 marks a record that cannot be opened or read, so it is kept apart from Installed 0 (an
    // install that did not finish) and 1 (complete).
    CinReg record(pf::kHkeyLocalMachine, 0x20019, kId);
    std::uint32_t value = 99;
    if (record.GetStatus() != 0 || record.ReadDword(L"Installed", value) != 0) return 99;
    return value;
  }
  static std::uint32_t SharedCount(const std::wstring& path) {
    // The read status is ignored, so a path that is not counted reads as 0.
    std::uint32_t count = 0;
    (void)CinReg(L"Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0x20019, pf::kHkeyLocalMachine)
        .ReadDword(path, count);
    return count;
  }
};

TEST_F(InstallTest, LaysDownEveryPartOfTheRichPlugin) {
  // Help is unpacked here, so the Java runtime is needed; a skip leaves the test at once.
  InstallJava();
  if (IsSkipped()) return;
  auto plugin = Rich(kWithHelp);
  ASSERT_TRUE(plugin->Install());
  EXPECT_TRUE(plugin->WasInstalled());
  EXPECT_EQ(Utf8(plugin->GetInstallPath()), kDst);

  // Every file in its place.
  for (const std::wstring& file :
       {kPluginDir + L"\\SETUP.INI", kPluginDir + L"\\rich.dll", kPluginDir + L"\\post.exe",
        kPluginDir + L"\\rich.reg", kSystemDir + L"\\richsys.dll", kSharedDir + L"\\richshr.dll",
        kSystemDir + L"\\richcore.dll", kPluginDir + L"\\en1.jar", kPluginDir + L"\\en2.jar",
        kPluginDir + L"\\en3.jar", kPluginDir + L"\\de1.jar", kPluginDir + L"\\de2.jar"})
    EXPECT_TRUE(Exists(file)) << Utf8(file);
  // Language files go to <language>\P.RICH under the install path, each with its own language's
  // contents.
  for (const char* language : {"MRI2924", "MRI2938"}) {
    const std::wstring dir = kInstallPath + L"\\" + zel::text::FromUtf8(language) + L"\\P.RICH";
    EXPECT_EQ(ReadBytes(dir + L"\\richmri.dll"), std::string(language) + " texts");
    EXPECT_EQ(ReadBytes(dir + L"\\rich.hlp"), std::string(language) + " help");
  }
  // The registry file with its macros filled in, imported.
  EXPECT_EQ(RegString(L"Software\\Rich", L"Dir"), L"C:\\Vantix\\Plugins\\P.RICH");
  // %WINSYSDIR% became the system directory, with the file name kept after it.
  EXPECT_EQ(RegString(L"Software\\Rich", L"Sys"), L"C:\\Windows\\System32\\richsys.dll");
  // The help file registered in the client's language.
  EXPECT_EQ(RegString(kHelpKey, L"rich.hlp"), L"C:\\Vantix\\MRI2924\\P.RICH");
  // The help archive unpacked by the jar tool, the copy deleted.
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\com.p.help\\index.html"), "<html>rich</html>");
  // The archive copy is deleted once the jar tool has run.
  EXPECT_FALSE(Exists(kEclipseDir + L"\\help.zip"));
  // The record, complete.
  EXPECT_EQ(RecordInstalled(), 1u);
  // The record under kPluginRoot holds the plug-in directory as InstallPath.
  EXPECT_EQ(RegString(std::wstring(CinReg::kPluginRoot) + L"\\P.RICH", L"InstallPath"), kPluginDir);
  // Files others may use are counted once.
  for (const std::wstring& file :
       {kSystemDir + L"\\richsys.dll", kSharedDir + L"\\richshr.dll", kSystemDir + L"\\richcore.dll"})
    EXPECT_EQ(SharedCount(file), 1u) << Utf8(file);
  // A file in the plug-in's own directory gets no SharedDLLs count.
  EXPECT_EQ(SharedCount(kPluginDir + L"\\rich.dll"), 0u);

  // Only the relative order is checked: SETUP.INI is copied before the pre-program runs from the
  // source, the registry file is imported after its copy, language directories come before the
  // help entry and the jar run, and the post-program runs last from kDst.
  EXPECT_TRUE(LoggedInOrder({
      "Directory C:\\Vantix\\Plugins created",
      "Directory " + kDst + " created",
      "File " + kSrc + "\\SETUP.INI, copied to " + kDst + "\\SETUP.INI",
      "Program " + kSrc + "\\setup\\pre.exe ended with exit code 0",
      "File " + kSrc + "\\rich.dll copied to " + kDst + "\\rich.dll",
      "File " + kSrc + "\\post.exe copied to " + kDst + "\\post.exe",
      "File " + kSrc + "\\richsys.dll copied to C:\\Windows\\System32\\richsys.dll",
      "File " + kSrc + "\\richshr.dll copied to C:\\Vantix\\Shared\\richshr.dll",
      "File " + kSrc + "\\richcore.dll copied to C:\\Windows\\System32\\richcore.dll",
      "File " + kSrc + "\\rich.reg copied to " + kDst + "\\rich.reg",
      "Registry file " + kDst + "\\rich.reg, successfully processed",
      "Directory C:\\Vantix\\MRI2924\\P.RICH created",
      "Directory C:\\Vantix\\MRI2938\\P.RICH created",
      "Registry entry created under Software\\Microsoft\\Windows\\Help for file rich.hlp in file path "
      "C:\\Vantix\\MRI2924\\P.RICH",
      "Executing \"C:\\Vantix\\JRE\\bin\\javaw.exe\" sun.tools.jar.Main xfv "
      "\"C:\\Vantix\\eclipse\\plugins\\help.zip\"",
      "File " + kSrc + "\\MRI2924\\en1.jar copied to " + kDst + "\\en1.jar",
      "File " + kSrc + "\\MRI2938\\de2.jar copied to " + kDst + "\\de2.jar",
      "Program " + kDst + "\\post.exe ended with exit code 0",
  }));
  // Both programs, in their directories, in order.
  const Lines runs = Recorded();
  // The two program runs give four lines, with the pre-program's command line at 0 and the
  // post-program's at 2.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_THAT(runs[0], HasSubstr("cmd=\"" + kSrc + "\\setup\\pre.exe\" /pre"));
  EXPECT_THAT(runs[2], HasSubstr("cmd=\"" + kDst + "\\post.exe\" /post"));
}

TEST_F(InstallTest, KeepsTheCatalogueSectionBesideTheInstalledSetupIni) {
  // A third base file makes BaseFiles03 exist in the catalogue, so the copy must hold it too.
  auto plugin = Rich(Variant{.baseFiles = "1=rich.dll\r\n2=post.exe\r\n3=old.dll\r\n"});
  AddFile(kId, L"old.dll", 3);
  // An earlier install's list must not outlive it.
  WriteBytes(kPluginDir + L"\\PLUGIN.INI", "[P.RICH]\r\nBaseFiles09=stale.dll\r\n[OTHER]\r\nx=1\r\n");
  EXPECT_TRUE(plugin->Install());
  const std::wstring kept = kPluginDir + L"\\PLUGIN.INI";
  std::wstring value;
  const std::wstring catalogue = kInstallPath + L"\\Plugin.ini";
  for (const wchar_t* key : {L"BaseFiles01", L"BaseFiles03", L"SystemFiles01", L"RegistryFiles01",
                             L"MRIFiles01", L"HelpFiles01", L"JavaMRI292403", L"JavaMRI293802",
                             L"MRIDirectory", L"InstallSource", L"PostInstallProgram", L"Size"}) {
    std::wstring expected;
    // ReadIniValue returns the length it read, so > 0 means present; each key of the kept copy
    // must equal the catalogue's value.
    ASSERT_GT(plugin->ReadIniValue(kId, key, expected, catalogue), 0) << Utf8(key);
    EXPECT_GT(plugin->ReadIniValue(kId, key, value, kept), 0) << Utf8(key);
    EXPECT_EQ(value, expected) << Utf8(key);
  }
  // 0 means the key is absent: the section was replaced, not merged.
  EXPECT_EQ(plugin->ReadIniValue(kId, L"BaseFiles09", value, kept), 0);
  // 1 is the length of "1": the foreign section is kept as it was.
  EXPECT_EQ(plugin->ReadIniValue(L"OTHER", L"x", value, kept), 1);
}

TEST_F(InstallTest, AReinstallUsesTheDirectoryAsItIsAndCountsNoSecondUse) {
  auto first = Rich();
  ASSERT_TRUE(first->Install());
  // New contents in the source show whether the reinstall overwrites rich.dll; the log is emptied
  // so Logged sees only the second install.
  WriteBytes(SourceDir(kId) + L"\\rich.dll", "newer");
  WriteBytes(kInstallPath + L"\\instlog.txt", "");
  // A new zelPlugin reads the same source again, as a second install would.
  zelPlugin again(kId, SourceDir(kId));
  again.ReadSetupIni();
  ASSERT_TRUE(again.Install());
  EXPECT_EQ(ReadBytes(kPluginDir + L"\\rich.dll"), "newer");
  // The directories already exist, so none is logged as created.
  EXPECT_FALSE(Logged("Directory C:\\Vantix\\Plugins created"));
  EXPECT_FALSE(Logged("Directory " + kDst + " created"));
  EXPECT_FALSE(Logged("Directory C:\\Vantix\\MRI2924\\P.RICH created"));
  // Each shared file stays at a count of 1: a reinstall does not count a second use.
  for (const std::wstring& file :
       {kSystemDir + L"\\richsys.dll", kSharedDir + L"\\richshr.dll", kSystemDir + L"\\richcore.dll"})
    EXPECT_EQ(SharedCount(file), 1u) << Utf8(file);
}

TEST_F(InstallTest, AMajorUpgradeRunsTheUpgradePrograms) {
  ZEL_NEEDS_EMULATED_MACHINE(kStartsMachinePrograms);
  // Set before the read; SetUp and TearDown reset it for the other tests.
  g_bMajorUpgrade = true;
  auto plugin = Rich();
  ASSERT_TRUE(plugin->Install());
  const Lines runs = Recorded();
  ASSERT_EQ(runs.size(), 4u);
  // Upgrade command lines replace /pre and /post at the same indices as in the first test.
  EXPECT_THAT(runs[0], HasSubstr("/preup"));
  EXPECT_THAT(runs[2], HasSubstr("/postup"));
}

TEST_F(InstallTest, EachLanguageCopiesItsJavaFilesUpToItsOwnGap) {
  // MRI2938, the last language, lists one file: the other language's later files still count.
  auto plugin = Rich(Variant{.java2938 = "1=de1.jar\r\n"});
  // Languages keep their order from the read; MRI2938 is entry 1, the last.
  ASSERT_EQ(plugin->GetMRIEntry(1)->GetDirName(), L"MRI2938");
  ASSERT_TRUE(plugin->Install());
  for (const wchar_t* jar : {L"en1.jar", L"en2.jar", L"en3.jar", L"de1.jar"})
    EXPECT_TRUE(Exists(kPluginDir + L"\\" + jar)) << Utf8(jar);
  // MRI2938 now lists only de1.jar, so de2.jar is not copied even though MRI2924 has three
  // entries.
  EXPECT_FALSE(Exists(kPluginDir + L"\\de2.jar"));
}

TEST_F(InstallTest, ALanguagesJavaListEndsAtItsFirstMissingNumber) {
  // Entry 2 is missing, so the list ends after 1 and entry 3 is named in the log.
  auto plugin = Rich(Variant{.java2938 = "1=de1.jar\r\n3=de2.jar\r\n"});
  ASSERT_TRUE(plugin->Install());
  EXPECT_TRUE(Exists(kPluginDir + L"\\de1.jar"));
  EXPECT_FALSE(Exists(kPluginDir + L"\\de2.jar"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.RICH: [Java MRI2938] 3=de2.jar is not read: the numbering of "
                     "[Java MRI2938] stops at 2\r\n"))
      << LogText();
}

TEST_F(InstallTest, EntriesAreNumberedWithTwoDigitsAndEndAtAGap) {
  std::string base = "1=post.exe\r\n";
  // Entries 1 to 10 are consecutive, so keys BaseFiles01 to BaseFiles10 use two digits and 10 is
  // still read.
  for (int n = 2; n <= 10; ++n) base += std::to_string(n) + "=b" + std::to_string(n) + ".dll\r\n";
  // The vendor's list has no 11: 12 is not read.
  base += "12=b12.dll\r\n";
  // b11 and b13 exist in the source but are listed nowhere; only the numbering decides what is
  // copied.
  for (int n = 2; n <= 13; ++n) AddFile(kId, L"b" + std::to_wstring(n) + L".dll", 1);
  auto plugin = Rich(Variant{.baseFiles = base});
  std::wstring value;
  const std::wstring catalogue = kInstallPath + L"\\Plugin.ini";
  // The read stopped at the gap at 11, so the catalogue has no BaseFiles12.
  ASSERT_EQ(plugin->ReadIniValue(kId, L"BaseFiles12", value, catalogue), 0);
  // Nor does the install read the catalogue past a gap there.
  ASSERT_TRUE(zel::plugin::WriteProfileString(kId.c_str(), L"BaseFiles12", L"b13.dll", catalogue));
  ASSERT_TRUE(plugin->Install());
  EXPECT_TRUE(Exists(kPluginDir + L"\\b9.dll"));
  EXPECT_TRUE(Exists(kPluginDir + L"\\b10.dll"));
  EXPECT_FALSE(Exists(kPluginDir + L"\\b12.dll"));
  EXPECT_FALSE(Exists(kPluginDir + L"\\b13.dll"));
  EXPECT_TRUE(
      Logged("ZELINPLG: Plugin P.RICH: [Base Files] 12=b12.dll is not read: the numbering of [Base Files] "
             "stops at 11\r\n"))
      << LogText();
}

// What the vendor lists is laid down whole or not at all: an entry the read refused, or a file the
// source lacks, ends the install before its first step, with the entry in the log. A gap in the
// vendor's numbering still ends the list, and what it leaves unread is named.
TEST_F(InstallTest, AnEntryThatIsRefusedOrMissingRefusesThePluginWhole) {
  struct Case {
    const char* name;
    // Replaces the whole [Base Files] section of the row's SETUP.INI.
    std::string base;         // [Base Files]
    const wchar_t* lack;      // a file of the whole plug-in the source lacks
    const wchar_t* directory; // a file of the whole plug-in that is a directory instead
    // A last element of "" marks a row that installs; it is dropped before the order check.
    Lines logged;             // in this order; "" ends the list of a plug-in that is installed
  };
  const std::string src = "C:\\Src\\P.WHOLE";
  const std::string refused =
      "Plug-in P.WHOLE is not installed: its source does not hold every file its SETUP.INI "
      "lists; nothing of it is laid down";
  // The only base list under which full.cfg is expected to be copied.
  const std::string whole = "1=full.dll\r\n2=full.cfg\r\n";
  const Case cases[] = {
      {"whole", whole, nullptr, nullptr, {}},
      {"an entry that leads out",
       "1=..\\..\\full.dll\r\n2=full.cfg\r\n",
       nullptr,
       nullptr,
       {"Plugin P.WHOLE: [Base Files] 1=..\\..\\full.dll leads out of its directory; the plug-in cannot be "
        "installed",
        "Plugin P.WHOLE: [Base Files] 1=..\\..\\full.dll leads out of its directory", refused}},
      {"an entry that is no usable name",
       "1=full*.dll\r\n2=full.cfg\r\n",
       nullptr,
       nullptr,
       {"Plugin P.WHOLE: [Base Files] 1=full*.dll is not a usable file name; the plug-in cannot be installed",
        "Plugin P.WHOLE: [Base Files] 1=full*.dll is not a usable file name", refused}},
      {"a base file missing",
       whole,
       L"full.dll",
       nullptr,
       {"Plugin P.WHOLE: " + src + "\\full.dll of [Base Files] is not in its source, rc= 2", refused}},
      {"a system file missing",
       whole,
       L"fullsys.dll",
       nullptr,
       {"Plugin P.WHOLE: " + src + "\\fullsys.dll of [System Files] is not in its source, rc= 2", refused}},
      {"a language file missing",
       whole,
       L"MRI2924\\full.txt",
       nullptr,
       {"File " + src + "\\MRI2924\\full.txt not found for plugin P.WHOLE",
        "Plugin P.WHOLE: " + src + "\\MRI2924\\full.txt of [MRI Files] is not in its source, rc= 2",
        refused}},
      {"a help file missing",
       whole,
       L"MRI2924\\full.hlp",
       nullptr,
       {"Plugin P.WHOLE: " + src + "\\MRI2924\\full.hlp of [Help Files] is not in its source, rc= 2",
        refused}},
      {"a directory for a file",
       whole,
       L"full.cfg",
       L"full.cfg",
       {"Plugin P.WHOLE: " + src + "\\full.cfg of [Base Files] is a directory, not a file", refused}},
      {"a missing number",
       "1=full.dll\r\n3=full.cfg\r\n",
       nullptr,
       nullptr,
       {"Plugin P.WHOLE: [Base Files] 3=full.cfg is not read: the numbering of [Base Files] stops at 2", ""}},
      {"an empty entry",
       "1=full.dll\r\n2=\r\n3=full.cfg\r\n",
       nullptr,
       nullptr,
       {"Plugin P.WHOLE: [Base Files] 3=full.cfg is not read: the numbering of [Base Files] stops at 2", ""}},
      {"a number with a leading zero",
       "01=full.cfg\r\n1=full.dll\r\n",
       nullptr,
       nullptr,
       {"Plugin P.WHOLE: [Base Files] 01=full.cfg is not read: the numbering of [Base Files] stops at 2",
        ""}},
  };
  const std::wstring id = L"P.WHOLE";
  const std::wstring installed = kInstallPath + L"\\Plugins\\P.WHOLE";
  // All rows share one fixture, so each row first clears everything an earlier row may have left:
  // the source, the plug-ins root, the language directory, the system file, the log, the
  // SharedDLLs counts and the record.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::wstring& dir :
         {SourceDir(id), kInstallPath + L"\\Plugins", kInstallPath + L"\\MRI2924\\P.WHOLE"})
      fs::remove_all(Host(dir));
    fs::remove(Host(kSystemDir + L"\\fullsys.dll"));
    fs::remove(Host(g_strLogFile));
    CinReg(L"Software\\Microsoft\\Windows\\CurrentVersion", pf::kKeyAllAccess, pf::kHkeyLocalMachine)
        .DeleteTree(L"SharedDLLs");
    CinReg(CinReg::kPluginRoot, pf::kKeyAllAccess, pf::kHkeyLocalMachine).DeleteTree(id);
    auto plugin = MakePlugin(id, "[Plugin Info]\r\nVersion=1\r\n[Base Files]\r\n" + c.base +
                                     "[System Files]\r\n1=fullsys.dll\r\n[MRI Files]\r\n1=full.txt\r\n"
                                     "[Help Files]\r\n1=full.hlp\r\n");
    AddLanguage(id, L"MRI2924", "Version=1\r\n");
    for (const wchar_t* file :
         {L"full.dll", L"full.cfg", L"fullsys.dll", L"MRI2924\\full.txt", L"MRI2924\\full.hlp"}) {
      // The lacked file is the only one not written; rows with a null lack get every file.
      if (c.lack == nullptr || std::wstring(file) != c.lack) AddFile(id, file, 4);
    }
    // In the directory row, lack and directory both name full.cfg, so a directory stands where the
    // file would be.
    if (c.directory) fs::create_directories(Host(SourceDir(id) + L"\\" + c.directory));
    plugin->ReadSetupIni();
    // None of the rows is blocked at the read; refusal is expected only from Install.
    ASSERT_FALSE(plugin->IsBlocked()) << LogText();

    // A row installs when it expects no log lines or ends its list with "".
    const bool expected = c.logged.empty() || c.logged.back().empty();
    EXPECT_EQ(plugin->Install(), expected) << LogText();

    Lines logged = c.logged;
    // Removes the "" marker so LoggedInOrder checks only real lines.
    if (expected && !logged.empty()) logged.pop_back();
    EXPECT_TRUE(LoggedInOrder(logged)) << LogText();
    EXPECT_EQ(Exists(installed + L"\\full.dll"), expected);
    EXPECT_EQ(Exists(kSystemDir + L"\\fullsys.dll"), expected);
    EXPECT_EQ(SharedCount(kSystemDir + L"\\fullsys.dll"), expected ? 1u : 0u);
    // Even the language directory is absent on refusal, because refusal happens before the first
    // step.
    EXPECT_EQ(Exists(kInstallPath + L"\\MRI2924\\P.WHOLE"), expected);
    EXPECT_EQ(
        StringValue(pf::kHkeyLocalMachine, std::wstring(CinReg::kPluginRoot) + L"\\P.WHOLE", L"InstallPath")
            .has_value(),
        expected);
    if (!expected) {
      // Nothing at all: not even the directories the install starts with.
      EXPECT_FALSE(Exists(kInstallPath + L"\\Plugins")) << LogText();
      EXPECT_FALSE(Logged("copied")) << LogText();
    } else {
      // A gap drops what follows it, as it always did; the log names it.
      EXPECT_EQ(Exists(installed + L"\\full.cfg"), c.base == whole);
    }
  }
}

// The catalogue can be edited between the read and the install: what it lists is checked again.
TEST_F(InstallTest, CatalogueEntriesThatLeadOutAreNotCopied) {
  auto plugin = Rich();
  const std::wstring catalogue = kInstallPath + L"\\Plugin.ini";
  // The file one level above the source exists, so a "..\" entry would resolve to a real file.
  WriteBytes(SourceDir(kId) + L"\\..\\evil.dll", "x");
  // The catalogue is changed after the read, for a base, a language and a Java list.
  for (const wchar_t* key : {L"BaseFiles01", L"MRIFiles01", L"JavaMRI292401"}) {
    ASSERT_TRUE(zel::plugin::WriteProfileString(kId.c_str(), key, L"..\\evil.dll", catalogue));
  }
  // The plug-in would not be whole without them: nothing of it is laid down.
  EXPECT_FALSE(plugin->Install());
  EXPECT_FALSE(Exists(kPluginDir));
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugins\\evil.dll"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\MRI2924\\evil.dll"));
  // One log line for each of the three changed keys.
  EXPECT_EQ(
      LogCount("ZELINPLG: Plugin " + Utf8(kId) + ": ..\\evil.dll leads out of its directory and is ignored"),
      3u)
      << LogText();
}

TEST_F(InstallTest, ARegistryFileThatCannotBeCopiedIsStillAppliedFromAnOlderCopy) {
  struct Case {
    const char* name;
    bool olderCopy;
    std::string logged;
  };
  const Case cases[] = {
      {"older copy in the plug-in directory", true,
       "Registry file " + kDst + "\\rich.reg, successfully processed"},
      {"no copy at all", false, "The registry file: " + kDst + "\\rich.reg, cannot be processed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Host(kPluginDir));
    WriteBytes(kInstallPath + L"\\instlog.txt", "");
    // A registry file left by an earlier install sits where the copy would go.
    if (c.olderCopy)
      WriteBytes(kPluginDir + L"\\rich.reg",
                 "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Old]\r\n\"v\"=\"1\"\r\n");
    // The source is built before the override is active, so its own copies use the real platform.
    auto plugin = Rich();
    pf::FaultPlatform faults(pf::Sys());
    // Only the copy of the source rich.reg fails, and it returns 5.
    faults.AddRule({L"copyFile", SourceDir(kId) + L"\\rich.reg", 0, 5});
    pf::PlatformOverride use(faults);
    // Install fails, yet the older copy in the plug-in directory is still imported when there is
    // one.
    EXPECT_FALSE(plugin->Install());
    EXPECT_TRUE(Logged("Cannot copy " + kSrc + "\\rich.reg, to " + kDst + "\\rich.reg, rc= 5"));
    EXPECT_TRUE(Logged(c.logged)) << LogText();
    if (c.olderCopy) {
      EXPECT_EQ(RegString(L"Software\\Old", L"v"), L"1");
    }
    // The failure comes after the checks, so the record exists with Installed 0.
    EXPECT_EQ(RecordInstalled(), 0u);
    // Removed so that the next row's Rich can copy plugprog.exe again without copy_file failing on
    // an existing target.
    fs::remove_all(Host(SourceDir(kId)));
  }
}

TEST_F(InstallTest, TheHelpFileIsRegisteredInTheUsersLanguageOrTheFirstOne) {
  struct Case {
    const char* name;
    std::wstring sourceInstall;
    std::wstring expected; // "" for no value
  };
  const Case cases[] = {
      {"the client's language, case ignored", L"mri2938", L"C:\\Vantix\\MRI2938\\P.RICH"},
      {"a language the plug-in lacks: its first one", L"MRI2950", L"C:\\Vantix\\MRI2924\\P.RICH"},
      {"no language: nothing registered", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto plugin = Rich();
    // Set after the read and before Install, so the install sees the row's language; "mri2938"
    // matches MRI2938 with case ignored.
    SetString(kVantixKey, L"SourceInstallMRI", c.sourceInstall);
    ASSERT_TRUE(plugin->Install());
    EXPECT_EQ(RegString(kHelpKey, L"rich.hlp"), c.expected);
    // Put back for the next row's read.
    SetString(kVantixKey, L"SourceInstallMRI", L"MRI2924");
    pf::RegKey key = 0;
    // The Help key is deleted so that the next row, above all the "no language" row, sees no
    // earlier value.
    ASSERT_EQ(
        pf::Sys().regOpenKey(pf::kHkeyLocalMachine, L"Software\\Microsoft\\Windows", pf::kKeyAllAccess, key),
        0u);
    (void)pf::Sys().regDeleteTree(key, L"Help");
    (void)pf::Sys().regCloseKey(key);
    // Removed so that the next row's Rich can copy plugprog.exe again.
    fs::remove_all(Host(SourceDir(kId)));
  }
}

TEST_F(InstallTest, APluginWithoutALanguageInstallsItsOtherFilesAndRegistersNoHelp) {
  auto plugin = MakePlugin(L"P.NOLANG",
                           "[Plugin Info]\r\nSupportLumen=YES\r\nJavaPlugin=YES\r\nVersion=1\r\n"
                           "LumenMinRelease=V6R1M0\r\nLumenMaxRelease=V7R9M9\r\n[Base Files]\r\n1=a.dll\r\n");
  AddFile(L"P.NOLANG", L"a.dll", 1);
  plugin->ReadSetupIni();
  // No language, so there is no language directory to register help in.
  ASSERT_EQ(plugin->GetMRICount(), 0u);
  // A help list no language could have written: there is no language directory to point it at.
  ASSERT_TRUE(
      zel::plugin::WriteProfileString(L"P.NOLANG", L"HelpFiles01", L"x.hlp", kInstallPath + L"\\Plugin.ini"));
  EXPECT_TRUE(plugin->Install());
  EXPECT_TRUE(Exists(kInstallPath + L"\\Plugins\\P.NOLANG\\a.dll"));
  // Empty means no value was registered for x.hlp.
  EXPECT_EQ(RegString(kHelpKey, L"x.hlp"), L"");
  EXPECT_FALSE(Logged("Registry entry created"));
}

// --- help archives that would write elsewhere, or more than there is room for ---

struct ArchiveCase {
  const char* name;
  std::string archive;
  std::string logged;
  // Written as the installer's MaxHelpArchiveMB value only when it is not 0.
  std::uint32_t limitMB = 0;                   // MaxHelpArchiveMB when not 0
  // With no value, SetFreeSpace is given nullopt for the row.
  std::optional<std::uint64_t> freeSpace = {}; // what getDiskFreeSpace answers
};

const std::vector<ArchiveCase>& ArchiveCases() {
  // Prefix of every refusal line for the archive copied into the Eclipse plug-ins directory.
  const std::string at = "Plugin P.RICH: the archive C:\\Vantix\\eclipse\\plugins\\help.zip ";
  const std::string refused = at + "holds ";
  const std::string notUnpacked = ", which leads out of its directory; it is not unpacked";
  // Archives that cannot be read as a plain zip from their first entry are refused with rc 13.
  const std::string unreadable = at + "cannot be read, rc= 13; it is not unpacked";
  const std::string page = "<html>rich</html>";
  // Built once: ValuesIn and the test's GetParam use the same vector.
  static const std::vector<ArchiveCase> cases = {
      {"parent", Zip({{"ok/a.txt", "a"}, {"../evil.txt", "x"}}), refused + "../evil.txt" + notUnpacked},
      {"parent_below", Zip({{"ok/../../evil.txt", "x"}}), refused + "ok/../../evil.txt" + notUnpacked},
      // The jar tool on Windows takes a backslash in a name for a separator.
      {"parent_backslash", Zip({{"ok\\..\\..\\evil.txt", "x"}}),
       refused + "ok\\..\\..\\evil.txt" + notUnpacked},
      {"three_dots", Zip({{"ok/.../evil.txt", "x"}}), refused + "ok/.../evil.txt" + notUnpacked},
      {"rooted", Zip({{"/tmp/evil.txt", "x"}}), refused + "/tmp/evil.txt" + notUnpacked},
      {"drive", Zip({{"C:/evil.txt", "x"}}), refused + "C:/evil.txt" + notUnpacked},
      {"unc", Zip({{"\\\\server\\share\\evil.txt", "x"}}),
       refused + "\\\\server\\share\\evil.txt" + notUnpacked},
      {"symlink", Zip({{"ok/link", "/etc", true}}), refused + "the link ok/link; it is not unpacked"},
      {"wildcard_name", Zip({{"ok/a*.txt", "x"}}),
       refused + "ok/a*.txt, a name that cannot be listed for its removal; it is not unpacked"},
      {"no_archive", "not a zip at all", unreadable},
      // Read as a tar, the file is one harmless entry; the jar tool reads the zip.
      {"tar_and_zip", zel::test::TarZip({{"ok/a.txt", "a"}, {"../../../evil.txt", "x"}}, true), unreadable},
      {"data_before_the_first_entry", Zip({{"ok/a.txt", page}}, "MZ stub"), unreadable},
      {"local_header_disagrees", Zip({{"ok/a.txt", "a", false, "../evil.txt"}}), unreadable},
      {"over_the_limit", Zip({{"ok/big.bin", std::string(1536 * 1024, 'b')}}),
       at + "unpacks to 1572864 bytes, more than the 1048576 bytes allowed (MaxHelpArchiveMB); it is not "
            "unpacked",
       1},
      {"over_the_free_space", Zip({{"ok/a.txt", page}}),
       at + "unpacks to 17 bytes, more than the 16 bytes free in C:\\Vantix\\eclipse\\plugins; it is not "
            "unpacked",
       0, 16},
  };
  return cases;
}

class InstallArchiveTest : public InstallTest, public ::testing::WithParamInterface<ArchiveCase> {};

// The plug-in is installed without its Eclipse help, as with an archive that cannot be copied.
TEST_P(InstallArchiveTest, IsLoggedDeletedAndNotUnpacked) {
  // The row's archive replaces help.zip in both languages after Rich has built the source.
  const ArchiveCase& c = GetParam();
  InstallJava();
  if (IsSkipped()) return;
  auto plugin = Rich(kWithHelp);
  for (const wchar_t* language : {L"MRI2924", L"MRI2938"})
    WriteBytes(SourceDir(kId) + L"\\" + language + L"\\help.zip", c.archive);
  if (c.limitMB != 0) SetDword(CinReg::kInstallerKey, L"MaxHelpArchiveMB", c.limitMB);
  pf::FaultPlatform faults(pf::Sys());
  faults.SetFreeSpace(c.freeSpace);
  pf::PlatformOverride use(faults);
  EXPECT_TRUE(plugin->Install());
  // The refusal is logged twice, matching the two language copies of the archive.
  EXPECT_EQ(LogCount(c.logged), 2u) << LogText();
  EXPECT_FALSE(Logged("sun.tools.jar.Main"));
  EXPECT_FALSE(Exists(kEclipseDir + L"\\help.zip"));
  // Neither the harmless entries nor anything outside kEclipseDir may be written.
  EXPECT_FALSE(Exists(kEclipseDir + L"\\ok"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\eclipse\\evil.txt"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\evil.txt"));
}

INSTANTIATE_TEST_SUITE_P(Table, InstallArchiveTest, ::testing::ValuesIn(ArchiveCases()),
                         [](const ::testing::TestParamInfo<ArchiveCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(InstallTest, ALimitSetHigherLetsALargeArchiveThrough) {
  InstallJava();
  if (IsSkipped()) return;
  auto plugin = Rich(kWithHelp);
  const std::string big(1536 * 1024, 'b');
  for (const wchar_t* language : {L"MRI2924", L"MRI2938"})
    WriteBytes(SourceDir(kId) + L"\\" + language + L"\\help.zip", Zip({{"com.p.help/big.bin", big}}));
  // 2 MB allows 2097152 bytes, so the 1572864-byte archive passes where the limit of 1 refused it.
  SetDword(CinReg::kInstallerKey, L"MaxHelpArchiveMB", 2);
  ASSERT_TRUE(plugin->Install()) << LogText();
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\com.p.help\\big.bin").size(), big.size());
}

// An EclipseDirName that is no single directory name is what an older uninstall removed whole.
TEST_F(InstallTest, AnEclipseDirNameThatIsNoPlainNameInstallsThePluginWithoutItsHelp) {
  InstallJava();
  if (IsSkipped()) return;
  // (" ." reads as "." from the file: the profile reader trims blanks.)
  for (const char* name : {".", ".\\", "./.", "com.p.help.", "COMP~1", "a\\b"}) {
    SCOPED_TRACE(name);
    // Each row starts without plug-in directories and with an empty log.
    fs::remove_all(Host(kInstallPath + L"\\Plugins"));
    WriteBytes(kInstallPath + L"\\instlog.txt", "");
    Variant v = kWithHelp;
    v.eclipseDir = name;
    auto plugin = Rich(v);
    EXPECT_TRUE(plugin->Install());
    EXPECT_TRUE(Logged("Plugin P.RICH: the EclipseDirName " + std::string(name) +
                       " is not a single plain directory name and is ignored"))
        << LogText();
    // The refused name leaves the EclipseDirName empty, which the second line reports.
    EXPECT_TRUE(
        Logged("Plugin P.RICH has no usable EclipseDirName (\"\"); its Eclipse help is not installed"));
    EXPECT_FALSE(Logged("sun.tools.jar.Main"));
    EXPECT_FALSE(Exists(kEclipseDir + L"\\com.p.help"));
    // The record keeps no EclipseDirName, so no removal can act on the refused name.
    EXPECT_EQ(CinReg(std::wstring(CinReg::kPluginRoot) + L"\\P.RICH", 0x20019, pf::kHkeyLocalMachine)
                  .ReadString(L"EclipseDirName"),
              L"");
    fs::remove_all(Host(SourceDir(kId)));
  }
}

// What the PLUGIN.INI copy lists as unpacked, in order.
std::vector<std::wstring> ListedHelp(zelPlugin& plugin) {
  const std::wstring kept = kPluginDir + L"\\PLUGIN.INI";
  std::vector<std::wstring> files;
  std::wstring value;
  // Without Count the list is empty. The count is read as a number, and keys 1 to Count are read
  // in order through NumberedKey.
  if (plugin.ReadIniValue(L"P.RICH Eclipse Files", L"Count", value, kept) == 0) return files;
  const int count = std::stoi(zel::text::ToUtf8(value));
  for (int n = 1; n <= count; ++n) {
    plugin.ReadIniValue(L"P.RICH Eclipse Files", zel::plugin::NumberedKey(L"Eclipse Files", n), value, kept);
    files.push_back(value);
  }
  return files;
}

TEST_F(InstallTest, TheListHoldsWhatEveryLanguageUnpackedAndAReinstallReplacesIt) {
  InstallJava();
  if (IsSkipped()) return;
  // MRI2924 holds a directory entry and english, while MRI2938 holds INDEX.html, which differs
  // from index.html only in case, and german.
  const auto help = [&](const char* english, const char* german) {
    WriteBytes(SourceDir(kId) + L"\\MRI2924\\help.zip", Zip({{"com.p.help/", ""}, {english, "en"}}));
    WriteBytes(SourceDir(kId) + L"\\MRI2938\\help.zip",
               Zip({{"com.p.help/INDEX.html", "de"}, {german, "de"}}));
  };
  auto first = Rich(kWithHelp);
  help("com.p.help/index.html", "com.p.help/old/page.html");
  // Another plug-in's file in the same directory.
  WriteBytes(kEclipseDir + L"\\com.p.help\\foreign.txt", "not ours");
  ASSERT_TRUE(first->Install()) << LogText();
  // One list for both languages; names alike but for case are one file.
  EXPECT_EQ(ListedHelp(*first), (std::vector<std::wstring>{L"com.p.help\\", L"com.p.help\\index.html",
                                                           L"com.p.help\\old\\page.html"}));
  // The second language's file was written after the first.
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\com.p.help\\old\\page.html"), "de");

  // The reinstall brings new.html in place of old/page.html.
  zelPlugin again(kId, SourceDir(kId));
  help("com.p.help/index.html", "com.p.help/new.html");
  again.ReadSetupIni();
  ASSERT_TRUE(again.Install()) << LogText();
  EXPECT_EQ(ListedHelp(again),
            (std::vector<std::wstring>{L"com.p.help\\", L"com.p.help\\index.html", L"com.p.help\\new.html"}));
  // What the earlier list held and the new one lacks is removed from disk.
  EXPECT_FALSE(Exists(kEclipseDir + L"\\com.p.help\\old"));
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\com.p.help\\new.html"), "de");
  // An unlisted file stays, even in a directory the plug-in unpacks into.
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\com.p.help\\foreign.txt"), "not ours");
}

// The jar tool stops at an entry it cannot write (below a file of the archive), after writing the
// ones before: what was unpacked goes, and the plug-in goes on without its help, as without a help
// file that cannot be copied.
TEST_F(InstallTest, AJavaRuntimeThatFailsLeavesNoHelpBehind) {
  InstallJava();
  if (IsSkipped()) return;
  auto plugin = Rich(kWithHelp);
  for (const wchar_t* language : {L"MRI2924", L"MRI2938"})
    WriteBytes(
        SourceDir(kId) + L"\\" + language + L"\\help.zip",
        Zip({{"com.p.help/a.txt", "a"}, {"com.p.help/sub/b.txt", "b"}, {"com.p.help/a.txt/c.txt", "c"}}));
  // Another plug-in's help must survive the cleanup.
  WriteBytes(kEclipseDir + L"\\other.plugin\\plugin.xml", "other");
  EXPECT_TRUE(plugin->Install()) << LogText();
  EXPECT_THAT(LogText(),
              HasSubstr("Plugin P.RICH: the Eclipse help archive C:\\Vantix\\eclipse\\plugins\\help.zip was "
                        "not unpacked completely: the Java runtime ended with exit code 1"));
  // The first language failed: the second is not tried.
  EXPECT_EQ(LogCount("sun.tools.jar.Main"), 1u);
  EXPECT_FALSE(Exists(kEclipseDir + L"\\com.p.help"));
  EXPECT_FALSE(Exists(kEclipseDir + L"\\help.zip"));
  EXPECT_EQ(ReadBytes(kEclipseDir + L"\\other.plugin\\plugin.xml"), "other");
  // The help failure does not fail the install: the record is complete.
  EXPECT_EQ(RecordInstalled(), 1u);
  // What was deleted is no longer listed.
  std::wstring count;
  EXPECT_GT(plugin->ReadIniValue(L"P.RICH Eclipse Files", L"Count", count, kPluginDir + L"\\PLUGIN.INI"), 0);
  // The list is rewritten as empty because everything unpacked was deleted.
  EXPECT_EQ(count, L"0");
}

// --- failures: what each stops, and what stays behind ---

struct FailureCase {
  const char* name;
  // An empty operation means no rule; such rows fail through their variant or through the Java
  // runtime being absent.
  pf::FaultPlatform::Rule rule;
  Variant variant;
  bool result;
  std::string logged;
  // True expects Installed 1 in the record, false expects 0.
  bool recorded;                  // the record is written
  std::vector<std::wstring> kept; // files that are there afterwards
  std::vector<std::wstring> absent;
  // Lines expected in plugprog.log: 0 before the pre-program, 2 after it, 4 after both programs.
  std::size_t programRuns; // lines in plugprog.log
};

// Wide form of kSrc, for rules that match source paths.
const std::wstring kSource = L"C:\\Src\\P.RICH";
const std::wstring kBase = kPluginDir + L"\\rich.dll";
const std::wstring kMri = kInstallPath + L"\\MRI2938\\P.RICH\\richmri.dll";
// Built once and shared by ValuesIn and GetParam, like ArchiveCases.
const std::vector<FailureCase>& FailureCases() {
  const std::wstring& base = kBase;
  const std::wstring& mri = kMri;
  // The copy of SETUP.INI precedes the pre-program, so its failure leaves 0 runs; after a failed
  // base copy the later language and Java copies still run, yet the record stays at 0.
  static const std::vector<FailureCase> cases = {
      {"plug-ins root cannot be created",
       {L"createDirectory", kInstallPath + L"\\Plugins", 0, 5},
       {},
       false,
       "Cannot create directory C:\\Vantix\\Plugins ",
       false,
       {},
       {kPluginDir},
       0},
      {"plug-in directory cannot be created",
       {L"createDirectory", kPluginDir, 0, 5},
       {},
       false,
       "Cannot create directory " + kDst + " ",
       false,
       {kInstallPath + L"\\Plugins"},
       {kPluginDir},
       0},
      {"SETUP.INI cannot be copied",
       {L"copyFile", kSource + L"\\SETUP.INI", 0, 112},
       {},
       false,
       "Unable to copy file " + kSrc + "\\SETUP.INI to " + kDst + "\\SETUP.INI, rc= 112",
       false,
       {kPluginDir},
       {kPluginDir + L"\\SETUP.INI"},
       0},
      {"pre-program fails its check",
       {},
       Variant{.preProgram = "CmdLine=/exit=3\r\nCheckReturnCode=Y\r\n"},
       false,
       "Program " + kSrc + "\\setup\\pre.exe ended with exit code 3",
       false,
       {kPluginDir + L"\\SETUP.INI"},
       {base},
       2},
      {"a base file cannot be copied",
       {L"copyFile", kSource + L"\\rich.dll", 0, 5},
       {},
       false,
       "Cannot copy " + kSrc + "\\rich.dll, to " + kDst + "\\rich.dll, rc= 5",
       false,
       {kPluginDir + L"\\post.exe", mri, kPluginDir + L"\\de2.jar"},
       {base},
       2},
      {"a language file cannot be copied",
       {L"copyFile", kSource + L"\\MRI2938\\richmri.dll", 0, 112},
       {},
       false,
       "Cannot copy " + kSrc + "\\MRI2938\\richmri.dll, to C:\\Vantix\\MRI2938\\P.RICH\\richmri.dll, rc= 112",
       false,
       {base},
       {mri},
       2},
      {"a language directory cannot be created",
       {L"createDirectory", kInstallPath + L"\\MRI2938\\P.RICH", 0, 5},
       {},
       false,
       "Cannot create directory C:\\Vantix\\MRI2938\\P.RICH ",
       false,
       {base},
       {mri},
       2},
      {"a help file that cannot be copied is only logged",
       {L"copyFile", kSource + L"\\MRI2938\\rich.hlp", 0, 5},
       {},
       true,
       "Cannot copy " + kSrc + "\\MRI2938\\rich.hlp, to C:\\Vantix\\MRI2938\\P.RICH\\rich.hlp, rc= 5",
       true,
       {mri},
       {kInstallPath + L"\\MRI2938\\P.RICH\\rich.hlp"},
       4},
      {"REGEDIT cannot be started",
       {L"shellExecute", L"*REGEDIT*", 0, 2},
       {},
       false,
       "Registry file " + kDst + "\\rich.reg cannot be processed successfully rc=2",
       false,
       {kPluginDir + L"\\rich.reg"},
       {},
       2},
      {"a Java file that cannot be copied is only logged",
       {L"copyFile", L"*\\en2.jar", 0, 5},
       {},
       true,
       "Cannot copy " + kSrc + "\\MRI2924\\en2.jar, to " + kDst + "\\en2.jar, rc= 5",
       true,
       {kPluginDir + L"\\en3.jar"},
       {kPluginDir + L"\\en2.jar"},
       4},
      {"an Eclipse archive that cannot be copied is only logged",
       {L"copyFile", L"*\\help.zip", 0, 112},
       kWithHelp,
       true,
       "Cannot copy " + kSrc + "\\MRI2924\\help.zip, to C:\\Vantix\\eclipse\\plugins\\help.zip, rc= 112",
       true,
       {},
       {kEclipseDir + L"\\help.zip"},
       4},
      {"the Java runtime cannot be started: the help is only logged",
       {},
       kWithHelp,
       true,
       "Plugin P.RICH: the Eclipse help archive C:\\Vantix\\eclipse\\plugins\\help.zip was not unpacked "
       "completely: "
       "the Java runtime could not be started",
       true,
       {base},
       {kEclipseDir + L"\\help.zip"},
       4},
      {"post-program fails its check: the record stays",
       {},
       Variant{.postProgram = "CmdLine=/exit=4\r\nCheckReturnCode=Y\r\n"},
       false,
       "Program " + kDst + "\\post.exe ended with exit code 4",
       true,
       {base},
       {},
       4},
  };
  return cases;
}

class InstallFailureTest : public InstallTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(InstallFailureTest, StopsWhereItShouldAndLeavesWhatWasDone) {
  // Rows run pre.exe and post.exe, so an emulated machine is needed.
  ZEL_NEEDS_EMULATED_MACHINE(kStartsMachinePrograms);
  const FailureCase& c = GetParam();
  {
    // The source is built before the override, so only Install meets the rule.
    auto plugin = Rich(c.variant);
    pf::FaultPlatform faults(pf::Sys());
    if (!c.rule.operation.empty()) faults.AddRule(c.rule);
    // The override lasts until the closing brace, so it ends before TearDown runs.
    pf::PlatformOverride use(faults);
    EXPECT_EQ(plugin->Install(), c.result);
    EXPECT_EQ(plugin->WasInstalled(), c.result);
    EXPECT_TRUE(Logged(c.logged)) << LogText();
    // A failure after the checks leaves the record an install that did not finish ("Installed" 0),
    // so that a removal finds what it laid down.
    EXPECT_EQ(RecordInstalled(), c.recorded ? 1u : 0u);
    for (const std::wstring& file : c.kept) EXPECT_TRUE(Exists(file)) << Utf8(file);
    for (const std::wstring& file : c.absent) EXPECT_FALSE(Exists(file)) << Utf8(file);
    EXPECT_EQ(Recorded().size(), c.programRuns);
  }
}

// Every character that is not a letter or digit becomes '_', so "plug-ins root cannot be created"
// gives "plug_ins_root_cannot_be_created", a name gtest accepts; the cast keeps isalnum away from
// negative char values.
std::string CaseName(const ::testing::TestParamInfo<FailureCase>& info) {
  std::string name;
  for (const char* p = info.param.name; *p; ++p)
    name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
}
INSTANTIATE_TEST_SUITE_P(Table, InstallFailureTest, ::testing::ValuesIn(FailureCases()), CaseName);

} // namespace
} // namespace plugin_test
