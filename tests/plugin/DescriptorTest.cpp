// ReadSetupIni: every key into the object and the catalogue, the three stops, the temporary copy,
// the private-profile reading rules of SETUP.INI, and identifiers that are no plain names.
#include "tests/plugin/PluginFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "platform/Text.h"
#include "platform/FaultPlatform.h"

namespace plugin_test {
namespace {

// Makes the file `size` bytes long with zero bytes, by writing the last one. Not with
// fs::resize_file: on Windows that is mingw's ftruncate, which first walks through every volume to
// check the free space, and answered EFBIG ("File too large") under Wine while other test programs'
// drives came and went.
void Lengthen(const fs::path& path, std::uintmax_t size) {
  // Opening for both reading and writing keeps the existing bytes and does not create the file, so
  // the path must already exist. Seeking to `size - 1` and putting one byte makes the file exactly
  // `size` bytes long, and the skipped range reads back as zeros. Callers pass a size of at least
  // 1.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(size - 1));
  file.put('\0');
  // The stream tests false once any step has set failbit or badbit, so a failed open, seek or put
  // surfaces here with the path. ASSERT_TRUE only leaves this helper; the calling test goes on.
  ASSERT_TRUE(file.flush()) << path;
}

// Every SETUP.INI key the read knows about. Ten base files make the catalogue numbering reach two
// digits. "DescriptionResID=13abc" shows that only the leading digits count. The mixed-case "Yes"
// and "yes" values show that the comparisons ignore case.
const std::string kFullSetup = "[Plugin Info]\r\n"
                               "VendorID=NORVIK.SAMPLE\r\n"
                               "NameResID=12\r\n"
                               "DescriptionResID=13abc\r\n"
                               "SupportLumen=Yes\r\n"
                               "JavaPlugin=YES\r\n"
                               "EclipseHelp=yes\r\n"
                               "LumenMinRelease=V6R1M0\r\n"
                               "LumenMaxRelease=V8R1M0\r\n"
                               "Name=Sample Plug-in\r\n"
                               "Description=Shows every key\r\n"
                               "Version=3\r\n"
                               "NameDLL=samplenm.dll\r\n"
                               "DescriptionDLL=sampleds.dll\r\n"
                               "Size=1000\r\n"
                               "[Eclipse]\r\n"
                               "EclipseDirName=com.norvik.sample\r\n"
                               "EclipseZipFile=doc.zip\r\n"
                               "[Dependencies]\r\n"
                               "Halden_Vantix_Lumen=1\r\n"
                               "Halden_Stratos=1\r\n"
                               "[Service]\r\n"
                               "FixLevel=2\r\n"
                               "AdditionalSize=300\r\n"
                               "[Base Files]\r\n"
                               "1=b1.dat\r\n2=b2.dat\r\n3=b3.dat\r\n4=b4.dat\r\n5=b5.dat\r\n"
                               "6=b6.dat\r\n7=b7.dat\r\n8=b8.dat\r\n9=b9.dat\r\n10=b10.dat\r\n"
                               "[System Files]\r\n1=sys.dll\r\n"
                               "[Shared Files]\r\n1=shared.dll\r\n"
                               "[Core Files]\r\n1=core.dll\r\n"
                               "[Registry Files]\r\n1=sample.reg\r\n"
                               "[MRI Files]\r\n1=msg.txt\r\n"
                               "[Help Files]\r\n1=help.htm\r\n"
                               "[Java MRI2924]\r\n1=sample.jar\r\n"
                               "[PreInstallProgram]\r\nProgram=pre.exe\r\n"
                               "[PostInstallProgram]\r\nProgram=bin\\post.exe\r\nCmdLine=/q\r\n"
                               "[PreUpgradeProgram]\r\nProgram=preup.exe\r\n"
                               "[PostUpgradeProgram]\r\nProgram=postup.exe\r\n"
                               "[UninstallProgram]\r\nProgram=uninst.exe\r\nWait=N\r\n";

// The exact Plugin.ini section expected from kFullSetup. SupportLumen is normalised to YES,
// InstallSource and MRIDirectory are added, and Size is 1512: the declared 1000 plus 512, which
// the 440 measured bytes stay below. BaseFiles09 is listed although b9.dat is never created.
const std::string kFullCatalogue =
    "[NORVIK.SAMPLE]\r\n"
    "VendorID=NORVIK.SAMPLE\r\n"
    "SupportLumen=YES\r\n"
    "LumenMinRelease=V6R1M0\r\n"
    "LumenMaxRelease=V8R1M0\r\n"
    "Name=Sample Plug-in\r\n"
    "Description=Shows every key\r\n"
    "InstallSource=C:\\Src\\NORVIK.SAMPLE\r\n"
    "Version=3\r\n"
    "MRIFiles01=Msg.TXT\r\n"
    "HelpFiles01=help.htm\r\n"
    "JavaMRI292401=sample.jar\r\n"
    "MRIDirectory=MRI2924\r\n"
    "Size=1512\r\n"
    "BaseFiles01=b1.dat\r\nBaseFiles02=b2.dat\r\nBaseFiles03=b3.dat\r\nBaseFiles04=b4.dat\r\n"
    "BaseFiles05=b5.dat\r\nBaseFiles06=b6.dat\r\nBaseFiles07=b7.dat\r\nBaseFiles08=b8.dat\r\n"
    "BaseFiles09=b9.dat\r\nBaseFiles10=b10.dat\r\n"
    "SystemFiles01=sys.dll\r\n"
    "SharedFiles01=shared.dll\r\n"
    "CoreFiles01=core.dll\r\n"
    "RegistryFiles01=sample.reg\r\n"
    "Halden_Vantix_Lumen=1\r\n"
    "Halden_Stratos=1\r\n"
    "FixLevel=2\r\n"
    "AdditionalSize=300\r\n"
    "PreInstallProgram=Y\r\n"
    "PostInstallProgram=Y\r\n"
    "PreUpgradeProgram=Y\r\n"
    "PostUpgradeProgram=Y\r\n"
    "UninstallProgram=Y\r\n";

class DescriptorTest : public PluginTest {
protected:
  // A plug-in whose only language MRI2924 has version `version`.
  std::unique_ptr<zelPlugin> MakeSimple(const std::wstring& id, const std::string& pluginInfo,
                                        int version = 1) {
    // Both the language and [Plugin Info] carry the same Version. `pluginInfo` is appended after
    // that line, so its keys land in [Plugin Info] unless it opens a section of its own.
    AddLanguage(id, L"MRI2924", "Version=" + std::to_string(version) + "\r\n");
    return MakePlugin(id, "[Plugin Info]\r\nVersion=" + std::to_string(version) + "\r\n" + pluginInfo);
  }
};

TEST_F(DescriptorTest, EveryKeyReachesTheObjectAndTheCatalogue) {
  const std::wstring id = L"NORVIK.SAMPLE";
  auto plugin = MakePlugin(id, kFullSetup);
  // MRISize=1000 becomes a language size of 1512. The 600 bytes of the three language files stay
  // below it, so GetMRISize stays 0 and the entry keeps 1512.
  AddLanguage(id, L"MRI2924", "Version=3\r\nMRISize=1000\r\n");
  AddFile(id, L"MRI2924\\Msg.TXT", 100); // listed with the name the file system reports
  AddFile(id, L"MRI2924\\help.htm", 200);
  AddFile(id, L"MRI2924\\sample.jar", 300);
  for (int n = 1; n <= 10; ++n) {
    if (n != 9) AddFile(id, L"b" + std::to_wstring(n) + L".dat", 10);
  }
  AddFile(id, L"sys.dll", 100);
  AddFile(id, L"shared.dll", 100);
  AddFile(id, L"core.dll", 100);
  AddFile(id, L"sample.reg", 50);
  InstallPart(L"Halden Stratos");
  InstallPart(L"Vantix Component 01");

  plugin->ReadSetupIni();

  // The whole catalogue is compared as a string, so key order, the CRLF line ends and the
  // upper-case YES are all part of what is checked.
  EXPECT_EQ(Catalogue(), kFullCatalogue);
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
  // The temporary copy is removed once the read ends, so a later read cannot find stale content in
  // it.
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));

  EXPECT_EQ(plugin->GetVendorID(), L"NORVIK.SAMPLE");
  EXPECT_EQ(plugin->GetNameResID(), 12);
  EXPECT_EQ(plugin->GetDescriptionResID(), 13);
  EXPECT_EQ(plugin->GetSupportLumen(), 1);
  EXPECT_TRUE(plugin->UsesJava());
  EXPECT_TRUE(plugin->HasEclipseHelp());
  EXPECT_EQ(plugin->GetEclipseDirName(), L"com.norvik.sample");
  EXPECT_EQ(plugin->GetEclipseZipFile(), L"doc.zip");
  EXPECT_EQ(plugin->GetLumenMinRelease(), L"V6R1M0");
  EXPECT_EQ(plugin->GetLumenMaxRelease(), L"V8R1M0");
  EXPECT_EQ(plugin->GetName(), L"Sample Plug-in");
  EXPECT_EQ(plugin->GetDescription(), L"Shows every key");
  EXPECT_EQ(plugin->GetVersion(), 3);
  EXPECT_EQ(plugin->GetNameDLL(), L"samplenm.dll");
  EXPECT_EQ(plugin->GetDescriptionDLL(), L"sampleds.dll");
  EXPECT_EQ(plugin->GetLumenDeps(), L"1");
  EXPECT_EQ(plugin->GetStratosDeps(), L"1");
  EXPECT_EQ(plugin->GetFixLevel(), 2);
  EXPECT_TRUE(plugin->HasPreInstallProgram());
  EXPECT_TRUE(plugin->HasPostInstallProgram());
  EXPECT_TRUE(plugin->HasPreUpgradeProgram());
  EXPECT_TRUE(plugin->HasPostUpgradeProgram());
  EXPECT_TRUE(plugin->HasUninstallProgram());
  // The required space is the files size plus the MRI size, here 1512 + 0.
  EXPECT_EQ(plugin->GetFilesSize(), 1512u);
  EXPECT_EQ(plugin->GetMRISize(), 0u);
  EXPECT_EQ(plugin->GetRequiredSpace(), 1512u);
  ASSERT_EQ(plugin->GetMRICount(), 1u);
  EXPECT_EQ(plugin->GetMRIEntry(0)->GetSize(), 1512);

  EXPECT_TRUE(Logged("ZELINPLG: Getting values from C:\\Vantix\\SETUPTMP.INI -> Start\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Getting values from C:\\Vantix\\SETUPTMP.INI -> End\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: File C:\\Src\\NORVIK.SAMPLE\\b9.dat not found\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Preinstall program found in C:\\Vantix\\SETUPTMP.INI\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Uninstall program found in C:\\Vantix\\SETUPTMP.INI\r\n"));
  // Every key is present and the vendor ID matches the directory name, so no missing-value or
  // vendor lines may appear.
  EXPECT_FALSE(Logged("value was not found"));
  EXPECT_FALSE(Logged("Vendor ID"));
}

// Keys before SupportLumen (VendorID, NameResID) are read and mirrored. JavaPlugin and Name, which
// come later, are not. The read stops without reaching "-> End" and without blocking, and it still
// removes the temporary copy.
TEST_F(DescriptorTest, SupportLumenOtherThanYesStopsTheReadWithoutBlocking) {
  auto plugin = MakeSimple(L"P.NOSUPPORT", "VendorID=P.NOSUPPORT\r\nNameResID=7\r\nSupportLumen=no\r\n"
                                           "JavaPlugin=YES\r\nName=Never read\r\n");
  plugin->ReadSetupIni();
  // The catalogue gets only what was read before the stop, with SupportLumen normalised to NO.
  EXPECT_EQ(Catalogue(), "[P.NOSUPPORT]\r\nVendorID=P.NOSUPPORT\r\nSupportLumen=NO\r\n");
  EXPECT_EQ(plugin->GetNameResID(), 7);
  EXPECT_EQ(plugin->GetSupportLumen(), 0);
  EXPECT_FALSE(plugin->UsesJava());
  EXPECT_EQ(plugin->GetName(), L"");
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.NOSUPPORT does not support Vantix.\r\n"));
  EXPECT_FALSE(Logged("-> End"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
}

// A missing SupportLumen reads as 0 but, unlike "no", does not stop the read. Each absent key is
// logged on its own line instead.
TEST_F(DescriptorTest, AbsentSupportLumenReadsOn) {
  auto plugin = MakeSimple(L"P.QUIET", "Name=Quiet\r\n");
  plugin->ReadSetupIni();
  EXPECT_EQ(plugin->GetSupportLumen(), 0);
  EXPECT_EQ(plugin->GetName(), L"Quiet");
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_TRUE(Logged("ZELINPLG: No Vendor ID for plug-in P.QUIET found in C:\\Vantix\\SETUPTMP.INI\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: NameDLL value was not found in SETUP.INI\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: DescriptionDLL value was not found in SETUP.INI\r\n"));
}

// The outcomes follow a text comparison. V10R1M0 sorts below V7R2M0 because '1' < '7', so as a
// minimum it passes and as a maximum it blocks. "v7r1m0" passing where "V7R1M0A" blocks shows that
// case is ignored and that a longer string sorts above its prefix.
TEST_F(DescriptorTest, ReleaseRangeIsComparedAsTextAndBlocksWithAReportLine) {
  struct Case {
    const char* key;
    const char* value;
    bool blocked;
  };
  const Case cases[] = {
      {"LumenMinRelease", "V7R2M0", true},   {"LumenMinRelease", "v7r1m0", false},
      {"LumenMinRelease", "V10R1M0", false}, {"LumenMinRelease", "V7R1M0A", true},
      {"LumenMaxRelease", "V6R1M0", true},   {"LumenMaxRelease", "V7R1M0", false},
      {"LumenMaxRelease", "V8R0M0", false},  {"LumenMaxRelease", "V10R1M0", true},
  };
  // Loaded so that Res() returns the report strings that the expected report is built from.
  LoadResources();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const std::wstring id = L"P.RANGE" + std::to_wstring(++n);
    // Clearing the report and the catalogue before each case makes Report() and Catalogue() show
    // only this plug-in.
    fs::remove(Host(kInstallPath + L"\\dependency.txt"));
    fs::remove(Host(kInstallPath + L"\\Plugin.ini"));
    // Name follows the release key, so an empty name shows the read stopped at the mismatch.
    auto plugin = MakeSimple(id, std::string(c.key) + "=" + c.value + "\r\nName=After\r\n");
    plugin->ReadSetupIni();
    EXPECT_EQ(plugin->IsBlocked(), c.blocked);
    EXPECT_EQ(plugin->HasReleaseMismatch(), c.blocked);
    EXPECT_EQ(plugin->GetName(), c.blocked ? L"" : L"After");
    const std::string mirrored = std::string(c.key) + "=" + c.value + "\r\n";
    // The release key is mirrored into the catalogue even when it blocks the plug-in.
    EXPECT_NE(Catalogue().find(mirrored), std::string::npos);
    if (c.blocked) {
      std::wstring refusal = Res(4020);
      // The refusal text has one %s, which takes the plug-in identifier. The report is a UTF-16
      // file that starts with CRLF, then the string 4036, then this line.
      refusal.replace(refusal.find(L"%s"), 2, id);
      EXPECT_EQ(Report(), Utf16File(L"\r\n" + Res(4036) + refusal + L"\r\n"));
      EXPECT_TRUE(
          Logged("ZELINPLG: Plugin " + Utf8(id) + " has a " + c.key + " value of " + c.value + "\r\n"));
      // Nothing after the blocking key reaches the catalogue.
      EXPECT_EQ(Catalogue().find("Name="), std::string::npos);
    } else {
      EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
    }
    EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
  }
}

TEST_F(DescriptorTest, AVendorIdOtherThanTheDirectoryIsLoggedAndMirrored) {
  // The ID "p.other" differs from the directory P.DIR and is logged but still mirrored. "p.same"
  // below differs from P.SAME only in case and is not logged, so the comparison ignores case.
  auto plugin = MakeSimple(L"P.DIR", "VendorID=p.other\r\n");
  plugin->ReadSetupIni();
  EXPECT_TRUE(Logged("ZELINPLG: Error reading plug-in vendor ID for P.DIR \r\n"));
  EXPECT_NE(Catalogue().find("VendorID=p.other\r\n"), std::string::npos);
  EXPECT_FALSE(plugin->IsBlocked());

  auto same = MakeSimple(L"P.SAME", "VendorID=p.same\r\n");
  same->ReadSetupIni();
  EXPECT_EQ(LogCount("Error reading plug-in vendor ID"), 1u);
}

TEST_F(DescriptorTest, EclipseHelpOtherThanYesNeedsNoEclipseKeysAndMissingKeysAreLogged) {
  // With EclipseHelp other than YES, neither Eclipse key is looked up, so nothing naming Eclipse
  // is logged.
  auto off = MakeSimple(L"P.ECLOFF", "EclipseHelp=no\r\n");
  off->ReadSetupIni();
  EXPECT_FALSE(off->HasEclipseHelp());
  EXPECT_FALSE(Logged("Eclipse"));

  auto on = MakeSimple(L"P.ECLON", "EclipseHelp=YES\r\n");
  // With EclipseHelp=YES, each absent [Eclipse] key gets its own log line, but the plug-in is not
  // blocked for it.
  on->ReadSetupIni();
  EXPECT_TRUE(on->HasEclipseHelp());
  EXPECT_TRUE(Logged("ZELINPLG: Unable to retrieve Eclipse Directory from SETUP.INI for plugin P.ECLON\r\n"));
  EXPECT_TRUE(
      Logged("ZELINPLG: Unable to retrieve Eclipse Zip file name from SETUP.INI for plugin P.ECLON\r\n"));
}

TEST_F(DescriptorTest, AValueIsCutTo259Characters) {
  const std::string longName(300, 'n');
  auto plugin = MakeSimple(L"P.LONG", "Name=" + longName + "\r\n");
  plugin->ReadSetupIni();
  EXPECT_EQ(plugin->GetName(), std::wstring(259, L'n'));
  EXPECT_NE(Catalogue().find("Name=" + std::string(259, 'n') + "\r\n"), std::string::npos);
  EXPECT_EQ(Catalogue().find(std::string(260, 'n')), std::string::npos);
}

TEST_F(DescriptorTest, SetupIniIsReadAsWindowsReadsPrivateProfiles) {
  // Blanks around '=' and tabs are trimmed. One pair of matching outer quotes, double or single,
  // is removed and the blanks inside it stay. Doubled inner quotes are not collapsed. ';' lines
  // are skipped. The first of duplicate keys wins (Version 4). Section names match without case,
  // and only the first of two same-named sections is read. LF-only line ends are accepted.
  ZEL_WINE_DEFECT("GetPrivateProfileStringW drops the blanks inside a quoted value");
  // Blanks around "=", quotes, comments, duplicate keys and sections, lower-case section names.
  AddLanguage(L"P.ODD", L"MRI2924", "Version=4\r\n");
  auto plugin = MakePlugin(L"P.ODD", "; vendor comment\r\n"
                                     "[plugin info]\r\n"
                                     "  VendorID  =  P.ODD  \r\n"
                                     "Name = \"  Quoted Name  \"\r\n"
                                     ";Description=commented out\r\n"
                                     "Description='it''s'\r\n"
                                     "Version=4\r\n"
                                     "Version=5\r\n"
                                     "NameDLL='mixed'.dll\r\n"
                                     "[PLUGIN INFO]\r\n"
                                     "DescriptionDLL=hidden.dll\r\n"
                                     "[service]\n"
                                     "FixLevel\t=\t7\n");
  plugin->ReadSetupIni();
  EXPECT_EQ(plugin->GetVendorID(), L"P.ODD");
  EXPECT_EQ(plugin->GetName(), L"  Quoted Name  ");
  EXPECT_EQ(plugin->GetDescription(), L"it''s");
  EXPECT_EQ(plugin->GetVersion(), 4);
  EXPECT_EQ(plugin->GetNameDLL(), L"'mixed'.dll"); // unequal quotes stay
  EXPECT_EQ(plugin->GetDescriptionDLL(), L"");     // only the first [Plugin Info] counts
  EXPECT_EQ(plugin->GetFixLevel(), 7);
  EXPECT_FALSE(plugin->IsBlocked());
  // The catalogue holds the values as they were read, so the quoted name is written with its
  // blanks and without its quotes.
  EXPECT_EQ(Catalogue(),
            "[P.ODD]\r\nVendorID=P.ODD\r\nName=  Quoted Name  \r\nDescription=it''s\r\n"
            "InstallSource=C:\\Src\\P.ODD\r\nVersion=4\r\nMRIDirectory=MRI2924\r\nFixLevel=7\r\n");
}

TEST_F(DescriptorTest, AUtf16SetupIniIsReadAsUnicode) {
  ZEL_WINE_DEFECT(
      "WritePrivateProfileStringW writes a look-alike for a character the code page has not, not '?'");
  AddLanguage(L"P.WIDE", L"MRI2924", "Version=2\r\n");
  // Utf16File builds the file as UTF-16, and the read returns the accented letter and the Omega
  // unchanged.
  auto plugin = MakePlugin(L"P.WIDE", Utf16File(L"[Plugin Info]\r\nName=Caf\u00e9 \u03a9\r\nVersion=2\r\n"));
  plugin->ReadSetupIni();
  EXPECT_EQ(plugin->GetName(), L"Caf\u00e9 \u03a9");
  EXPECT_EQ(plugin->GetVersion(), 2);
  // The catalogue is a new file, written in the ANSI code page (1252): Omega has no byte there.
  EXPECT_NE(Catalogue().find("Name=Caf\xE9 ?\r\n"), std::string::npos);
}

TEST_F(DescriptorTest, AFailedCopyReadsTheSourceAndLeavesNoTemporaryFile) {
  auto plugin = MakeSimple(L"P.NOCOPY", "Name=Direct\r\n");
  // A stale copy already sits at the temporary path. The fault rule then makes every copyFile call
  // fail, with the code logged below as rc= 112.
  WriteBytes(kInstallPath + L"\\SETUPTMP.INI", "[Plugin Info]\r\nName=Stale\r\n");
  pf::FaultPlatform faults(Base());
  faults.AddRule({L"copyFile", L"*", 0, 112});
  pf::PlatformOverride use(faults);

  plugin->ReadSetupIni();

  // With the copy failed, the read goes straight to the source SETUP.INI ("Getting values from
  // C:\Src\...") rather than to the stale copy. The stale copy is removed and the source stays.
  EXPECT_EQ(plugin->GetName(), L"Direct");
  EXPECT_TRUE(
      Logged("ZELINPLG: Cannot copy C:\\Src\\P.NOCOPY\\SETUP.INI, to C:\\Vantix\\SETUPTMP.INI, rc= 112\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Getting values from C:\\Src\\P.NOCOPY\\SETUP.INI -> Start\r\n"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
  EXPECT_TRUE(Exists(SourceDir(L"P.NOCOPY") + L"\\SETUP.INI"));
}

// A SETUP.INI the tool cannot read would read as empty and the plug-in would be reported as one
// without a language; each kind is refused before the read with a line and a reason of its own.
TEST_F(DescriptorTest, ASetupIniThatCannotBeReadBlocksWithItsOwnReason) {
  struct Case {
    const wchar_t* id;
    std::function<void(const fs::path& setup)> make; // the host path of SETUP.INI
    std::uint32_t reason;
    std::string logged;
  };
  // Creating "sub" below the path turns SETUP.INI itself into a directory.
  const auto directory = [](const fs::path& setup) { fs::create_directories(setup / "sub"); };
#if !defined(_WIN32)
  const auto fifo = [](const fs::path& setup) { ASSERT_EQ(::mkfifo(setup.c_str(), 0644), 0); };
#endif
  const auto locked = [](const fs::path& setup) {
    zel::test::WriteHostFile(setup, "[Plugin Info]\r\nName=X\r\n");
  };
  // One byte over kMaxDescriptorBytes: the log gives 16777217 against the 16777216 allowed.
  const auto huge = [](const fs::path& setup) {
    zel::test::WriteHostFile(setup, "[Plugin Info]\r\nName=X\r\n");
    Lengthen(setup, zelPlugin::kMaxDescriptorBytes + 1);
  };
  const Case cases[] = {
    {L"P.DIR", directory, zelPlugin::kDescriptorIsDirectory,
     "Plugin P.DIR: C:\\Src\\P.DIR\\SETUP.INI is a directory, not a descriptor; the plug-in is "
     "not read"},
#if !defined(_WIN32) // Windows has no named pipe in a directory
    {L"P.FIFO", fifo, zelPlugin::kDescriptorUnreadable,
     "Plugin P.FIFO: C:\\Src\\P.FIFO\\SETUP.INI cannot be read, rc= 5; the plug-in is not read"},
#endif
    {L"P.LOCKED", locked, zelPlugin::kDescriptorUnreadable,
     "Plugin P.LOCKED: C:\\Src\\P.LOCKED\\SETUP.INI cannot be read, rc= 5; the plug-in is not read"},
    {L"P.HUGE", huge, zelPlugin::kDescriptorTooLarge,
     "Plugin P.HUGE: C:\\Src\\P.HUGE\\SETUP.INI has 16777217 bytes, more than the 16777216 bytes "
     "a descriptor may have; the plug-in is not read"},
  };
  // What root may still read: the platform says no to this one.
  pf::FaultPlatform faults(Base());
  // Both copyFile and openFile are denied for this path, so neither the copy nor a direct read can
  // reach the content. The log then reports rc= 5 for this file.
  faults.AddRule({L"copyFile", L"C:\\Src\\P.LOCKED\\SETUP.INI", 0, pf::err::kAccessDenied});
  faults.AddRule({L"openFile", L"C:\\Src\\P.LOCKED\\SETUP.INI", 0, pf::err::kAccessDenied});
  pf::PlatformOverride use(faults);
  LoadResources();
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.id));
    // Removing the report and the install log per case keeps the Report() and Logged() checks to
    // this identifier.
    fs::remove(Host(kInstallPath + L"\\dependency.txt"));
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    AddLanguage(c.id, L"MRI2924", "Version=1\r\n");
    c.make(Host(SourceDir(c.id) + L"\\SETUP.INI"));
    // Built directly on the path that c.make prepared, without writing a SETUP.INI of its own.
    zelPlugin plugin(c.id, SourceDir(c.id));

    plugin.ReadSetupIni();

    EXPECT_TRUE(plugin.IsBlocked());
    EXPECT_TRUE(plugin.HasRefusedDescriptor());
    EXPECT_FALSE(plugin.HasLanguageProblem());
    EXPECT_TRUE(Logged("ZELINPLG: " + c.logged + "\r\n")) << LogText();
    // A refusal happens before any value is read, so no "Getting values" line may appear.
    EXPECT_FALSE(Logged("Getting values")) << LogText();
    std::wstring reason = Res(c.reason);
    reason.replace(reason.find(L"%s"), 2, c.id);
    EXPECT_EQ(Report(), Utf16File(L"\r\n" + Res(4036) + reason + L"\r\n"));
    EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
    // For the unreadable kinds, the copy is tried first and its failure is logged as well.
    if (c.reason == zelPlugin::kDescriptorUnreadable) {
      EXPECT_TRUE(Logged("ZELINPLG: Cannot copy C:\\Src\\" + Utf8(c.id) +
                         "\\SETUP.INI, to C:\\Vantix\\SETUPTMP.INI, rc= 5\r\n"));
    }
  }
  // No case reads a key, so the catalogue file is never created.
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini")) << "nothing was read";
}

// The record keeps both numbers as DWORDs and the upgrades compare them unsigned: "-3" would stand
// above every later version. Only what the record keeps as the vendor's number is read.
TEST_F(DescriptorTest, AVersionOrFixLevelTheRecordCannotKeepBlocksWithItsReason) {
  struct Case {
    std::string keys;   // [Plugin Info] Version and [Service] lines
    std::string logged; // "" when the plug-in is read
    int version;        // as read: nothing is read of a refused descriptor
    int fixLevel;
  };
  // Only plain digit strings of at most 2147483647 are kept. A sign, a decimal point, trailing
  // letters or overflow refuse the descriptor. Leading zeros pass ("007" gives 7), and an empty
  // Version reads as 0.
  const std::string bad = " is not a whole number from 0 to 2147483647; the plug-in is not read";
  const Case cases[] = {
      {"Version=-3\r\n", "[Plugin Info] Version=-3" + bad, 0, 0},
      {"Version=abc\r\n", "[Plugin Info] Version=abc" + bad, 0, 0},
      {"Version=2b\r\n", "[Plugin Info] Version=2b" + bad, 0, 0},
      {"Version=1.5\r\n", "[Plugin Info] Version=1.5" + bad, 0, 0},
      {"Version=+3\r\n", "[Plugin Info] Version=+3" + bad, 0, 0},
      {"Version=2147483648\r\n", "[Plugin Info] Version=2147483648" + bad, 0, 0},
      {"Version=1\r\n[Service]\r\nFixLevel=-1\r\n", "[Service] FixLevel=-1" + bad, 0, 0},
      {"Version=1\r\n[Service]\r\nFixLevel=x2\r\n", "[Service] FixLevel=x2" + bad, 0, 0},
      {"Version=007\r\n[Service]\r\nFixLevel=12\r\n", "", 7, 12},
      {"Version=2147483647\r\n[Service]\r\nFixLevel=0\r\n", "", 2147483647, 0},
      {"Version=\r\n", "", 0, 0},
  };
  LoadResources();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::wstring id = L"P.LEVEL" + std::to_wstring(++n);
    fs::remove(Host(kInstallPath + L"\\dependency.txt"));
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    // The language's Version follows the plug-in's when the case is read; it is 1 for refused
    // cases, which never reach a version check.
    AddLanguage(id, L"MRI2924", "Version=" + std::to_string(c.logged.empty() ? c.version : 1) + "\r\n");
    auto plugin = MakePlugin(id, "[Plugin Info]\r\nName=Levels\r\n" + c.keys);

    plugin->ReadSetupIni();

    EXPECT_EQ(plugin->HasRefusedDescriptor(), !c.logged.empty());
    EXPECT_EQ(plugin->IsBlocked(), !c.logged.empty());
    // A refusal leaves Version at 0 even when [Plugin Info] Version=1 was valid and only FixLevel
    // was bad: nothing of the descriptor is kept.
    EXPECT_EQ(plugin->GetVersion(), c.version);
    EXPECT_EQ(plugin->GetFixLevel(), c.fixLevel);
    if (c.logged.empty()) {
      EXPECT_EQ(plugin->GetName(), L"Levels");
      EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
      continue;
    }
    EXPECT_TRUE(Logged("ZELINPLG: Plugin " + Utf8(id) + ": " + c.logged + "\r\n")) << LogText();
    // Nothing of the plug-in is read or listed after the refusal.
    EXPECT_EQ(plugin->GetName(), L"");
    // No section for the plug-in is written to the catalogue.
    EXPECT_EQ(Catalogue().find("[" + Utf8(id) + "]"), std::string::npos) << Catalogue();
    std::wstring reason = Res(zelPlugin::kDescriptorBadLevel);
    reason.replace(reason.find(L"%s"), 2, id);
    EXPECT_EQ(Report(), Utf16File(L"\r\n" + Res(4036) + reason + L"\r\n"));
  }
}

// A file of exactly kMaxDescriptorBytes passes. Lengthen only appends zero bytes after the text,
// so Name is still read from it.
TEST_F(DescriptorTest, ASetupIniOfTheLimitIsRead) {
  auto plugin = MakeSimple(L"P.LIMIT", "Name=Limit\r\n");
  Lengthen(Host(SourceDir(L"P.LIMIT") + L"\\SETUP.INI"), zelPlugin::kMaxDescriptorBytes);
  plugin->ReadSetupIni();
  EXPECT_FALSE(plugin->IsBlocked());
  EXPECT_EQ(plugin->GetName(), L"Limit");
}

// A resource library from before the descriptor refusals still gets a report that says why.
TEST_F(DescriptorTest, ARefusalReasonMissingFromTheResourceLibraryIsWrittenInEnglish) {
  fs::create_directories(Host(SourceDir(L"P.OLDRES") + L"\\SETUP.INI"));
  zelPlugin plugin(L"P.OLDRES", SourceDir(L"P.OLDRES"));
  // With every resource string empty, the report line falls back to English text, and there is no
  // header line before it.
  plugin.ReadSetupIni(); // no resource library loaded: every string is empty
  EXPECT_EQ(Report(),
            Utf16File(L"\r\nthe plug-in P.OLDRES cannot be read: its SETUP.INI is a directory.\r\n"));
  // Version=-1 triggers the bad-level refusal. Its English line is appended after the earlier one
  // in the same report.
  MakeSimple(L"P.OLDLEVEL", "", -1)->ReadSetupIni();
  EXPECT_EQ(Report(),
            Utf16File(L"\r\nthe plug-in P.OLDRES cannot be read: its SETUP.INI is a directory.\r\n"
                      L"the plug-in P.OLDLEVEL cannot be read: its SETUP.INI gives a Version or FixLevel "
                      L"that is not a whole number from 0 to 2147483647.\r\n"));
}

// The identifier is the vendor's directory name; characters a reader could break a line at must
// not split an entry of the report.
TEST_F(DescriptorTest, AnIdentifierCannotBreakALineOfTheReport) {
  LoadResources();
  // Line breaks of every reader: C1 NEXT LINE, DEL and the Unicode separators, whatever the code
  // page could hold.
  for (const wchar_t* id :
       {L"P.SEP\u2028Cannot install", L"P.NEL\u0085forged", L"P.DEL\u007fX", L"P.PARA\u2029X"}) {
    // OneLine renders the identifier without the break characters, for the trace and for the
    // expected log line.
    SCOPED_TRACE(Utf8(zel::text::OneLine(id)));
    // SETUP.INI is made a directory, so a plug-in read past the identifier check would be blocked
    // for another reason. HasUnsafeIdentifier shows the identifier check came first.
    fs::create_directories(Host(SourceDir(id) + L"\\SETUP.INI"));
    zelPlugin refused(id, SourceDir(id));
    refused.ReadSetupIni();
    EXPECT_TRUE(refused.IsBlocked());
    EXPECT_TRUE(refused.HasUnsafeIdentifier());
    EXPECT_TRUE(Logged("ZELINPLG: Plugin identifier " + Utf8(zel::text::OneLine(id)) +
                       " is not a plain directory name; the plug-in is not read\r\n"));
  }
  // No refusal for these identifiers writes a report line.
  EXPECT_FALSE(Exists(kInstallPath + L"\\dependency.txt"));
}

// Runs that keep the catalogue (silent install, upgrade, repair) must not carry keys of an earlier
// read of the plug-in into this one: they would be copied or run.
TEST_F(DescriptorTest, KeysOfAnEarlierReadOfThePluginAreGone) {
  // P.OTHER's entries must survive. Every P.AGAIN key from the earlier read must go, including
  // PreInstallProgram, which the new SETUP.INI does not give.
  WriteBytes(kInstallPath + L"\\Plugin.ini",
             "[P.OTHER]\r\nBaseFiles01=kept.dll\r\n"
             "[P.AGAIN]\r\nBaseFiles01=old.dll\r\nPreInstallProgram=Y\r\nVersion=1\r\n");
  // An empty `pluginInfo` leaves only Version=2, which must replace the old Version=1.
  auto plugin = MakeSimple(L"P.AGAIN", "", 2);
  plugin->ReadSetupIni();
  const std::string catalogue = Catalogue();
  EXPECT_NE(catalogue.find("[P.OTHER]\r\nBaseFiles01=kept.dll\r\n"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("old.dll"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("PreInstallProgram"), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("Version=2\r\n"), std::string::npos) << catalogue;
}

TEST_F(DescriptorTest, TheTemporaryCopyReplacesAnEarlierOne) {
  // A stale copy holding Name=Stale sits at the temporary path. Reading "Fresh" shows the new copy
  // overwrote it, and it is removed afterwards.
  WriteBytes(kInstallPath + L"\\SETUPTMP.INI", "[Plugin Info]\r\nName=Stale\r\n");
  auto plugin = MakeSimple(L"P.FRESH", "Name=Fresh\r\n");
  plugin->ReadSetupIni();
  EXPECT_EQ(plugin->GetName(), L"Fresh");
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
}

TEST_F(DescriptorTest, AnIdentifierThatIsNoPlainNameIsRefusedBeforeAnythingIsRead) {
  // Also names that a catalogue section cannot hold: it ends at "]", the reader trims blanks, and
  // "[" at the start, ";" and line breaks are read otherwise.
  for (const wchar_t* id : {L"..", L"A\\..\\..\\B", L"C:X", L"\\\\server\\share", L"X/Y", L"ABC.",
                            L"NORVIK.NOTES]x", L" LEADING", L"[X", L"A;B", L"A\r\n[B"}) {
    SCOPED_TRACE(Utf8(id));
    // The source directory is built from the identifier itself. The refusal must come before any
    // path use, so nothing at that directory is needed.
    zelPlugin plugin(id, L"C:\\Src\\" + std::wstring(id));
    plugin.ReadSetupIni();
    EXPECT_TRUE(plugin.IsBlocked());
    EXPECT_TRUE(plugin.HasUnsafeIdentifier());
    EXPECT_TRUE(Logged("ZELINPLG: Plugin identifier " + Utf8(zel::text::OneLine(id)) +
                       " is not a plain directory name; the plug-in is not read\r\n"));
  }
  // Refused identifiers write no catalogue, make no temporary copy and log no "Getting values"
  // line.
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_FALSE(Exists(kInstallPath + L"\\SETUPTMP.INI"));
  EXPECT_FALSE(Logged("Getting values"));
}

TEST_F(DescriptorTest, AnIdentifierTheCodePageCannotHoldIsRefused) {
  // Under 932 the yen sign has the byte of "\": the section would be another plug-in's path.
  if (!SetAnsiCodePage(L"932")) GTEST_SKIP() << zel::test::kOtherCodePage;
  // U+00A5 is a plain character in the identifier's UTF-16 form, but it is refused once the ANSI
  // code page 932 is in effect.
  zelPlugin plugin(L"NORVIK.\u00a5X", L"C:\\Src\\NORVIK.\u00a5X");
  plugin.ReadSetupIni();
  EXPECT_TRUE(plugin.HasUnsafeIdentifier());
  EXPECT_FALSE(Exists(kInstallPath + L"\\Plugin.ini"));
  EXPECT_FALSE(Logged("Getting values"));
}

// Library and Eclipse names become paths below the plug-in: each is judged as a C caller reads it
// (up to a NUL) and as the ANSI code page gives it back.
TEST_F(DescriptorTest, LibraryAndEclipseNamesThatReadBackOtherwiseAreAbsent) {
  if (!SetAnsiCodePage(L"932")) GTEST_SKIP() << zel::test::kOtherCodePage;
  AddLanguage(L"P.NAMES", L"MRI2924", "Version=1\r\n");
  // The file is UTF-16. NameDLL uses the yen sign where 932 gives back '\'. EclipseDirName carries
  // an embedded NUL after "..", so a reader that stops at the NUL sees only "..".
  auto plugin = MakePlugin(
      L"P.NAMES", Utf16File(std::wstring(L"[Plugin Info]\r\nVersion=1\r\nEclipseHelp=YES\r\n"
                                         L"NameDLL=..\u00a5..\u00a5evil.dll\r\nDescriptionDLL=*.dll\r\n"
                                         L"[Eclipse]\r\nEclipseDirName=..") +
                            L'\0' + L"x\r\nEclipseZipFile=doc.zip\r\n"));
  plugin->ReadSetupIni();
  // All three unusable names end up empty, while the valid zip name beside them is kept. The log
  // shows each name as it reads back, with the yen sign turned into '\'.
  EXPECT_EQ(plugin->GetNameDLL(), L"");
  EXPECT_EQ(plugin->GetDescriptionDLL(), L"");
  EXPECT_EQ(plugin->GetEclipseDirName(), L"");
  EXPECT_EQ(plugin->GetEclipseZipFile(), L"doc.zip");
  EXPECT_TRUE(
      Logged("ZELINPLG: Plugin P.NAMES: ..\\..\\evil.dll leads out of its directory and is ignored\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.NAMES: *.dll is not a usable file name and is ignored\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: Plugin P.NAMES: .. leads out of its directory and is ignored\r\n"));
}

TEST_F(DescriptorTest, ANewObjectHasTheInitialValues) {
  // A constructed object has read nothing: it is not blocked, has no install state and needs 0
  // bytes. GetMRIEntry returns null for 0 and for -1 on the empty list.
  zelPlugin plugin(L"P.NEW", L"C:\\Src\\P.NEW");
  EXPECT_EQ(plugin.GetId(), L"P.NEW");
  EXPECT_EQ(plugin.GetSourceDir(), L"C:\\Src\\P.NEW");
  EXPECT_FALSE(plugin.IsBlocked());
  EXPECT_FALSE(plugin.WasInstalled());
  EXPECT_FALSE(plugin.WasUninstalled());
  EXPECT_FALSE(plugin.WasUpdated());
  EXPECT_EQ(plugin.GetRequiredSpace(), 0u);
  EXPECT_EQ(plugin.GetMRIEntry(0), nullptr);
  EXPECT_EQ(plugin.GetMRIEntry(-1), nullptr);
}

} // namespace
} // namespace plugin_test
