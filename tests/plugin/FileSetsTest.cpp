// File sets into the catalogue: keys and their numbering, the gap rule and what it leaves unread,
// declared and measured sizes of the five sets and of the language sets, Java sets, and entries
// that lead out.
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

// Calls ReadFileSets directly with the four arguments: the SETUP.INI path, the source directory,
// the catalogue path, and whether this is a service read.
class FileSetsTest : public PluginTest {
protected:
  std::wstring Cat() const { return kInstallPath + L"\\Plugin.ini"; }
  std::wstring SetupIni(const std::wstring& id) const { return SourceDir(id) + L"\\SETUP.INI"; }
  // Requiring CRLF after the text stops a line from matching a longer line that starts with it.
  bool Listed(const std::string& line) const { return Catalogue().find(line + "\r\n") != std::string::npos; }
  bool HasKey(const std::string& key) const {
    // The leading "\n" anchors the key at the start of a line, so it cannot match the end of
    // another key or a value.
    return Catalogue().find("\n" + key + "=") != std::string::npos;
  }
  // A plug-in read through ReadSetupIni whose language MRI2924 declares `mriSize`.
  std::unique_ptr<zelPlugin> ReadWithLanguage(const std::wstring& id, const std::string& setup,
                                              const std::string& mriSize) {
    // An empty `mriSize` gives a language without an MRISize key.
    AddLanguage(id, L"MRI2924", "Version=1\r\n" + mriSize);
    auto plugin = MakePlugin(id, "[Plugin Info]\r\nVersion=1\r\n" + setup);
    plugin->ReadSetupIni();
    return plugin;
  }
};

TEST_F(FileSetsTest, TheDeclaredSizeHoldsUnlessTheFilesNeedMore) {
  auto small = MakePlugin(L"P.SMALL", "[Plugin Info]\r\nSize=1000\r\n[Base Files]\r\n1=a.dat\r\n"
                                      "[Core Files]\r\n1=b.dat\r\n");
  AddFile(L"P.SMALL", L"a.dat", 400);
  AddFile(L"P.SMALL", L"b.dat", 200);
  // Declared 1000 becomes 1512, and the 600 measured bytes stay below it, so the declared figure
  // holds. In these tests ReadFileSets returns true exactly when the measured size is the one
  // written.
  EXPECT_FALSE(small->ReadFileSets(SetupIni(L"P.SMALL"), SourceDir(L"P.SMALL"), Cat(), false));
  EXPECT_EQ(small->GetFilesSize(), 1512u);

  auto big = MakePlugin(L"P.BIG", "[Plugin Info]\r\nSize=1000\r\n[Base Files]\r\n1=a.dat\r\n"
                                  "[Registry Files]\r\n1=b.reg\r\n");
  AddFile(L"P.BIG", L"a.dat", 1500);
  AddFile(L"P.BIG", L"b.reg", 500);
  // 2000 measured bytes exceed 1512, so 2000 replaces the declaration in both the files size and
  // the required space.
  EXPECT_TRUE(big->ReadFileSets(SetupIni(L"P.BIG"), SourceDir(L"P.BIG"), Cat(), false));
  EXPECT_EQ(big->GetFilesSize(), 2000u);
  EXPECT_EQ(big->GetRequiredSpace(), 2000u);

  // The measured size takes the declared one's place in the catalogue.
  EXPECT_EQ(Catalogue(), "[P.SMALL]\r\nSize=1512\r\nBaseFiles01=a.dat\r\nCoreFiles01=b.dat\r\n"
                         "[P.BIG]\r\nSize=2000\r\nBaseFiles01=a.dat\r\nRegistryFiles01=b.reg\r\n");
}

TEST_F(FileSetsTest, NoSizeAndNoFiles) {
  auto plugin = MakePlugin(L"P.EMPTY", "[Plugin Info]\r\nName=x\r\n");
  EXPECT_FALSE(plugin->ReadFileSets(SetupIni(L"P.EMPTY"), SourceDir(L"P.EMPTY"), Cat(), false));
  EXPECT_EQ(plugin->GetFilesSize(), 0u);
  // Nothing to list and no size, so the catalogue file is not even created.
  EXPECT_FALSE(Exists(Cat()));
}

TEST_F(FileSetsTest, AListEndsAtTheFirstMissingNumberAndMissingFilesAreStillListed) {
  // Base Files jump from 2 to 4, System Files has an empty 2=, and Core Files starts at "01"
  // rather than "1". Each list ends at its first missing or empty number.
  auto plugin = MakePlugin(L"P.GAP", "[Base Files]\r\n1=one.dat\r\n2=two.dat\r\n4=four.dat\r\n"
                                     "[System Files]\r\n1=first.dll\r\n2=\r\n3=third.dll\r\n"
                                     "[Core Files]\r\n01=zero.dll\r\n");
  AddFile(L"P.GAP", L"one.dat", 10);
  AddFile(L"P.GAP", L"four.dat", 10);
  AddFile(L"P.GAP", L"third.dll", 10);
  EXPECT_TRUE(plugin->ReadFileSets(SetupIni(L"P.GAP"), SourceDir(L"P.GAP"), Cat(), false));
  // Only one.dat counts: two.dat and first.dll are missing, and four.dat and third.dll lie beyond
  // their list's end.
  EXPECT_EQ(plugin->GetFilesSize(), 10u);
  EXPECT_EQ(Catalogue(), "[P.GAP]\r\nBaseFiles01=one.dat\r\nBaseFiles02=two.dat\r\n"
                         "SystemFiles01=first.dll\r\nSize=10\r\n");
  EXPECT_TRUE(Logged("ZELINPLG: File C:\\Src\\P.GAP\\two.dat not found\r\n"));
  EXPECT_TRUE(Logged("ZELINPLG: File C:\\Src\\P.GAP\\first.dll not found\r\n"));
  // What the numbering leaves unread is named; the empty entry that ends a list is not.
  EXPECT_EQ(
      Messages(),
      (std::vector<std::string>{
          "Plugin P.GAP: [Base Files] 4=four.dat is not read: the numbering of [Base Files] stops at 3",
          "File C:\\Src\\P.GAP\\two.dat not found",
          "Plugin P.GAP: [System Files] 3=third.dll is not read: the numbering of [System Files] stops at 2",
          "File C:\\Src\\P.GAP\\first.dll not found",
          "Plugin P.GAP: [Core Files] 01=zero.dll is not read: the numbering of [Core Files] stops at 1"}));
}

// Keys are written with two digits below ten (CoreFiles09) and unpadded from ten on.
TEST_F(FileSetsTest, NumbersBelowTenHaveTwoDigits) {
  std::string core = "[Core Files]\r\n";
  for (int n = 1; n <= 11; ++n) core += std::to_string(n) + "=c" + std::to_string(n) + ".dll\r\n";
  auto plugin = MakePlugin(L"P.TEN", core);
  for (int n = 1; n <= 11; ++n) AddFile(L"P.TEN", L"c" + std::to_wstring(n) + L".dll", 1);
  plugin->ReadFileSets(SetupIni(L"P.TEN"), SourceDir(L"P.TEN"), Cat(), false);
  EXPECT_TRUE(Listed("CoreFiles09=c9.dll"));
  EXPECT_TRUE(Listed("CoreFiles10=c10.dll"));
  EXPECT_TRUE(Listed("CoreFiles11=c11.dll"));
  // With no declared Size, the measured 11 bytes are written as they are, with nothing added.
  EXPECT_TRUE(Listed("Size=11"));
}

TEST_F(FileSetsTest, AServiceReadTakesTheServiceSets) {
  auto plugin = MakePlugin(L"P.SVC", "[Plugin Info]\r\nSize=10\r\n[Base Files]\r\n1=base.dat\r\n"
                                     "[Service Base Files]\r\n1=fix.dat\r\n"
                                     "[Service Shared Files]\r\n1=fix2.dat\r\n");
  AddFile(L"P.SVC", L"fix.dat", 1000);
  AddFile(L"P.SVC", L"fix2.dat", 24);
  // A service read lists only the [Service ...] sets and ignores [Base Files]. The declared 10
  // becomes 522, which is below the measured 1024.
  EXPECT_TRUE(plugin->ReadFileSets(SetupIni(L"P.SVC"), SourceDir(L"P.SVC"), Cat(), true));
  EXPECT_EQ(Catalogue(), "[P.SVC]\r\nSize=1024\r\nServiceBaseFiles01=fix.dat\r\n"
                         "ServiceSharedFiles01=fix2.dat\r\n");
}

TEST_F(FileSetsTest, EntriesThatLeadOutAreLoggedNotCountedAndNotListed) {
  auto plugin = MakePlugin(L"P.OUT", "[Base Files]\r\n1=ok.dat\r\n2=..\\P.OTHER\\x.dat\r\n"
                                     "3=C:\\Windows\\win.ini\r\n4=sub\\inner.dat\r\n"
                                     "[System Files]\r\n1=\\\\server\\share\\x.dll\r\n2=\\top.dll\r\n"
                                     "3=sub\\...\\x.dll\r\n");
  AddFile(L"P.OUT", L"ok.dat", 1);
  AddFile(L"P.OUT", L"sub\\inner.dat", 2);
  AddFile(L"P.OTHER", L"x.dat", 1000);
  EXPECT_TRUE(plugin->ReadFileSets(SetupIni(L"P.OUT"), SourceDir(L"P.OUT"), Cat(), false));
  // Entries that lead out are not counted, so the 1000 bytes of P.OTHER\x.dat are absent from the
  // 3. A subdirectory entry is allowed.
  EXPECT_EQ(plugin->GetFilesSize(), 3u);
  // Listed without a gap: every reader of the catalogue reads a list up to its first missing number.
  EXPECT_EQ(Catalogue(), "[P.OUT]\r\nBaseFiles01=ok.dat\r\nBaseFiles02=sub\\inner.dat\r\nSize=3\r\n");
  for (const char* entry : {"[Base Files] 2=..\\P.OTHER\\x.dat", "[Base Files] 3=C:\\Windows\\win.ini",
                            "[System Files] 1=\\\\server\\share\\x.dll", "[System Files] 2=\\top.dll",
                            "[System Files] 3=sub\\...\\x.dll"}) {
    EXPECT_TRUE(Logged(std::string("ZELINPLG: Plugin P.OUT: ") + entry +
                       " leads out of its directory; the plug-in cannot be installed\r\n"))
        << entry;
  }
}

// Each entry is judged as the catalogue would give it back: cut at a NUL, converted to the ANSI
// code page and back, without patterns. The entry after a refused one is still listed, in its place.
TEST_F(FileSetsTest, EntriesThatWouldReadBackOtherwiseOrAsPatternsAreNotListed) {
  struct Case {
    const wchar_t* codePage;
    bool utf16;
    std::wstring entry;
    std::string logged; // what the log says of the entry, after "Plugin <id>: "
  };
  // The same entry is read once in a normal read ("installed") and once as a service read
  // ("updated"), and the log line ends with the matching word.
  const std::string out = " leads out of its directory; the plug-in cannot be ";
  const std::string unusable = " is not a usable file name; the plug-in cannot be ";
  // NUL cuts, yen-as-backslash under 932, characters that 1252 turns into '?', wildcard and
  // reserved characters, outer quote pairs (logged with one pair removed) and control bytes
  // (logged as \x01).
  const Case cases[] = {
      {L"1252", false, std::wstring(L"..\0x", 4), ".." + out},
      {L"1252", true, std::wstring(L"..\0x", 4), ".." + out},
      {L"932", true, L"..\u00a5..\u00a5Windows\u00a5System32\u00a5x.dll",
       "..\\..\\Windows\\System32\\x.dll" + out},
      {L"932", true, L"sub\u00a5x.dll", "sub\\x.dll" + unusable},
      {L"1252", true, L"\u4e00.dll", "?.dll" + unusable},
      {L"1252", false, L"*.dll", "*.dll" + unusable},
      {L"1252", false, L"sub\\a?.dll", "sub\\a?.dll" + unusable},
      {L"1252", false, L"a<b>.dll", "a<b>.dll" + unusable},
      {L"1252", false, L"a|b.dll", "a|b.dll" + unusable},
      {L"1252", false, L"\"\"a.dll\"\"", "\"a.dll\"" + unusable},
      {L"1252", false, L"''..''", "'..'" + unusable},
      {L"1252", false, L"a\x01.dll", "a\\x01.dll" + unusable},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::wstring id = L"P.BAD" + std::to_wstring(++n);
    SCOPED_TRACE(Utf8(id));
    // The id counter has already advanced, so each case keeps its own identifier even when earlier
    // cases are skipped.
    if (!SetAnsiCodePage(c.codePage)) continue; // this one runs under a locale of its code page
    const std::wstring text = L"[Base Files]\r\n1=" + c.entry +
                              L"\r\n2=ok.dat\r\n"
                              L"[Service Core Files]\r\n1=" +
                              c.entry + L"\r\n";
    auto plugin = MakePlugin(id, c.utf16 ? Utf16File(text) : zel::text::ToUtf8(text));
    AddFile(id, L"ok.dat", 1);
    plugin->ReadFileSets(SetupIni(id), SourceDir(id), Cat(), false);
    plugin->ReadFileSets(SetupIni(id), SourceDir(id), Cat(), true);
    const std::string section = "[" + Utf8(id) + "]\r\n";
    const std::string catalogue = Catalogue();
    // Takes everything after this plug-in's section header, which assumes its section is the last
    // in the catalogue.
    const std::string listed = catalogue.substr(catalogue.find(section) + section.size());
    // The refused first entry leaves no gap: ok.dat, entry 2 in the file, is listed as
    // BaseFiles01.
    EXPECT_EQ(listed, "BaseFiles01=ok.dat\r\nSize=1\r\n") << listed;
    const std::string prefix = "ZELINPLG: Plugin " + Utf8(id) + ": ";
    EXPECT_TRUE(Logged(prefix + "[Base Files] 1=" + c.logged + "installed\r\n")) << LogText();
    EXPECT_TRUE(Logged(prefix + "[Service Core Files] 1=" + c.logged + "updated\r\n")) << LogText();
  }
}

TEST_F(FileSetsTest, LanguageFilesCountOnlyWhenTheyExceedTheirDeclaration) {
  const std::string sets = "[MRI Files]\r\n1=a.txt\r\n[Help Files]\r\n1=b.htm\r\n";
  AddFile(L"P.M1", L"MRI2924\\a.txt", 700);
  // A language size is its declared MRISize plus 512, here 1512. Files under it leave GetMRISize
  // at 0.
  AddFile(L"P.M1", L"MRI2924\\b.htm", 500); // 1200 of the 1512 declared
  auto within = ReadWithLanguage(L"P.M1", sets, "MRISize=1000\r\n");
  EXPECT_EQ(within->GetMRISize(), 0u);
  EXPECT_TRUE(Listed("MRIFiles01=a.txt"));
  EXPECT_TRUE(Listed("HelpFiles01=b.htm"));

  // b.htm is rewritten at 1300 bytes, so the language holds 2000 > 1512. The MRI size becomes 2000
  // + 512 = 2512.
  AddFile(L"P.M1", L"MRI2924\\b.htm", 1300); // 2000 in all
  // A fresh object reads the whole descriptor again, so the earlier object's sizes play no part.
  zelPlugin beyond(L"P.M1", SourceDir(L"P.M1"));
  beyond.ReadSetupIni();
  EXPECT_EQ(beyond.GetMRISize(), 2512u);
  EXPECT_EQ(beyond.GetRequiredSpace(), 2512u);
}

TEST_F(FileSetsTest, EachLanguageIsMeasuredAgainstItsOwnDeclaration) {
  AddLanguage(L"P.M2", L"MRI2931", "Version=1\r\nMRISize=0\r\n");
  // With this key present, the read takes both languages, as the MRIDirectory value checked below
  // shows.
  CreateKey(kComponentsKey + L"\\MRI2931");
  AddFile(L"P.M2", L"MRI2924\\m.txt", 100);
  AddFile(L"P.M2", L"MRI2931\\m.txt", 900);
  // Each language has MRISize=0, a limit of 512. MRI2924's 100 bytes stay under it and add
  // nothing, while MRI2931's 900 exceed it and add 900 + 512 = 1412.
  auto plugin = ReadWithLanguage(L"P.M2", "[MRI Files]\r\n1=m.txt\r\n", "MRISize=0\r\n");
  EXPECT_EQ(plugin->GetMRISize(), 1412u);
  EXPECT_TRUE(Listed("MRIDirectory=MRI2924,MRI2931"));
}

// Listed as written, so that the install finds the file missing and refuses the plug-in, rather
// than the list ending there.
TEST_F(FileSetsTest, MissingLanguageFilesAreListedAndLogged) {
  AddFile(L"P.M3", L"MRI2924\\there.txt", 5);
  // gone.txt is missing but keeps number 01, so there.txt is still listed as 02.
  auto plugin = ReadWithLanguage(L"P.M3", "[MRI Files]\r\n1=gone.txt\r\n2=there.txt\r\n", "");
  EXPECT_TRUE(Listed("MRIFiles01=gone.txt"));
  EXPECT_TRUE(Listed("MRIFiles02=there.txt"));
  EXPECT_TRUE(Logged("ZELINPLG: File C:\\Src\\P.M3\\MRI2924\\gone.txt not found for plugin P.M3\r\n"));
}

TEST_F(FileSetsTest, JavaSetsAreListedByTheirEntryAndMissingOnesAreLogged) {
  AddFile(L"P.J", L"MRI2924\\lib\\a.jar", 30);
  // The entry keeps its own spelling (lib\A.JAR) in the catalogue, whatever case the file has on
  // disk.
  auto plugin = ReadWithLanguage(L"P.J", "JavaPlugin=yes\r\n[Java MRI2924]\r\n1=lib\\A.JAR\r\n2=b.jar\r\n",
                                 "MRISize=0\r\n");
  EXPECT_TRUE(plugin->UsesJava());
  EXPECT_TRUE(Listed("JavaMRI292401=lib\\A.JAR"));
  EXPECT_TRUE(Listed("JavaMRI292402=b.jar"));
  EXPECT_TRUE(Logged("ZELINPLG: File C:\\Src\\P.J\\MRI2924\\b.jar not found for plugin P.J\r\n"));
  EXPECT_EQ(plugin->GetMRISize(), 0u); // 30 bytes do not exceed the 512 declared
  EXPECT_FALSE(Logged("No Java"));
}

TEST_F(FileSetsTest, AJavaPluginWithoutTheSetOfALanguageLogsItOnce) {
  AddLanguage(L"P.J2", L"MRI2931", "Version=1\r\n");
  CreateKey(kComponentsKey + L"\\MRI2931");
  // Only MRI2931 has a Java set, so exactly one "No Java ... entry" line is expected, naming
  // MRI2924.
  auto plugin = ReadWithLanguage(L"P.J2", "JavaPlugin=YES\r\n[Java MRI2931]\r\n1=x.jar\r\n", "");
  EXPECT_EQ(LogCount("No Java MRI2924 entry was found in the SETUP.INI  for plugin P.J2\r\n"), 1u);
  EXPECT_EQ(LogCount("entry was found in the SETUP.INI"), 1u);
}

TEST_F(FileSetsTest, LanguageEntriesThatLeadOutAreNotListedAndLoggedOnce) {
  AddFile(L"P.M4", L"secret.txt", 10);
  AddLanguage(L"P.M4", L"MRI2931", "Version=1\r\n");
  CreateKey(kComponentsKey + L"\\MRI2931");
  AddFile(L"P.M4", L"MRI2924\\after.htm", 1);
  AddFile(L"P.M4", L"MRI2931\\after.htm", 1);
  // The same "..\secret.txt" appears in [Help Files] and in [Java MRI2924], and the two languages
  // must not double the log lines.
  auto plugin = ReadWithLanguage(L"P.M4",
                                 "JavaPlugin=YES\r\n[Help Files]\r\n1=..\\secret.txt\r\n2=after.htm\r\n"
                                 "[Java MRI2924]\r\n1=..\\secret.txt\r\n",
                                 "");
  ASSERT_EQ(plugin->GetMRICount(), 2u);
  EXPECT_TRUE(Listed("HelpFiles01=after.htm"));
  // With entry 1 dropped, after.htm moves up to HelpFiles01, and no HelpFiles02 is written.
  EXPECT_FALSE(HasKey("HelpFiles02"));
  EXPECT_FALSE(HasKey("JavaMRI292401"));
  // The language sets are read once, whatever the number of languages.
  EXPECT_EQ(
      LogCount("ZELINPLG: Plugin P.M4: [Help Files] 1=..\\secret.txt leads out of its directory; the plug-in "
               "cannot be installed\r\n"),
      1u);
  EXPECT_EQ(LogCount("ZELINPLG: Plugin P.M4: [Java MRI2924] 1=..\\secret.txt leads out"), 1u);
}

} // namespace
} // namespace plugin_test
