// What a plug-in owns, kept from install to removal, through the real program on sample machines:
// an upgrade or repair to a new version leaves the machine as a clean install of that version would,
// a fix level leaves it as a direct update to that level would, and a remove-all afterwards leaves
// the machine as it was before the first install (files, registry values and use counts).
#include <algorithm>
#include <string>
#include <vector>

#include "KeptListFixture.h"
#include "tests/common/ZipArchive.h"

namespace {

namespace fs = std::filesystem;
using e2e::Describe;
using e2e::Image;
using e2e::KeptListTest;
using e2e::Version;
const std::string& kRoot = e2e::kPluginRoot;
const std::string& kSharedDlls = e2e::kSharedDllsKey;

// One row: the old and the new version of the plug-in "ACME.KEPT", with the registry files each
// publishes; `other` is a plug-in installed first that shares a file with it.
struct Pair {
  const char* name;
  Version old;
  std::vector<std::pair<std::string, std::vector<std::string>>> oldRegistry;
  Version next;
  std::vector<std::pair<std::string, std::vector<std::string>>> nextRegistry;
  bool other = false;
  // Sections of a fix level of the old version, applied by an upgrade before the new version comes.
  std::string oldService = {};
};

const std::string kBase = "[Base Files]\r\n1=a.dll\r\n";

const Pair kPairs[] = {
    {"base file dropped",
     {1, "[Base Files]\r\n1=a.dll\r\n2=b.dll\r\n", {"a.dll", "b.dll"}},
     {},
     {2, kBase, {"a.dll"}},
     {}},
    {"base file renamed",
     {1, "[Base Files]\r\n1=a.dll\r\n2=b.dll\r\n", {"a.dll", "b.dll"}},
     {},
     {2, "[Base Files]\r\n1=a.dll\r\n2=c.dll\r\n", {"a.dll", "c.dll"}},
     {}},
    {"file in a sub-directory dropped",
     {1, "[Base Files]\r\n1=a.dll\r\n2=sub\\deep\\b.dll\r\n", {"a.dll", "sub/deep/b.dll"}},
     {},
     {2, kBase, {"a.dll"}},
     {}},
    {"system file dropped, shared file added",
     {1, kBase + "[System Files]\r\n1=keptsys.dll\r\n", {"a.dll", "keptsys.dll"}},
     {},
     {2, kBase + "[Shared Files]\r\n1=keptsh.dll\r\n", {"a.dll", "keptsh.dll"}},
     {}},
    {"shared file another plug-in counts added",
     {1, kBase, {"a.dll"}},
     {},
     {2, kBase + "[Shared Files]\r\n1=common.dll\r\n", {"a.dll", "common.dll"}},
     {},
     true},
    {"shared file another plug-in counts dropped",
     {1, kBase + "[Shared Files]\r\n1=common.dll\r\n", {"a.dll", "common.dll"}},
     {},
     {2, kBase, {"a.dll"}},
     {},
     true},
    {"language dropped",
     {1, kBase + "[MRI Files]\r\n1=t.txt\r\n", {"a.dll", "MRI2924/t.txt", "MRI2938/t.txt"}},
     {},
     {2, kBase + "[MRI Files]\r\n1=t.txt\r\n", {"a.dll", "MRI2924/t.txt"}},
     {}},
    {"language file and help file dropped",
     {1,
      kBase + "[MRI Files]\r\n1=t.txt\r\n2=u.txt\r\n[Help Files]\r\n1=kept.hlp\r\n",
      {"a.dll", "MRI2924/t.txt", "MRI2924/u.txt", "MRI2924/kept.hlp"}},
     {},
     {2, kBase + "[MRI Files]\r\n1=t.txt\r\n", {"a.dll", "MRI2924/t.txt"}},
     {}},
    {"registry value dropped",
     {1, kBase + "[Registry Files]\r\n1=k.reg\r\n", {"a.dll", "k.reg"}},
     {{"k.reg", {"One", "Two"}}},
     {2, kBase + "[Registry Files]\r\n1=k.reg\r\n", {"a.dll", "k.reg"}},
     {{"k.reg", {"One"}}}},
    {"registry file renamed",
     {1, kBase + "[Registry Files]\r\n1=k.reg\r\n", {"a.dll", "k.reg"}},
     {{"k.reg", {"One", "Two"}}},
     {2, kBase + "[Registry Files]\r\n1=k2.reg\r\n", {"a.dll", "k2.reg"}},
     {{"k2.reg", {"One"}}}},
    {"uninstall program dropped",
     {1,
      "[Base Files]\r\n1=a.dll\r\n2=un.exe\r\n[UninstallProgram]\r\nProgram=un.exe\r\nCmdLine=/old\r\n",
      {"a.dll", "un.exe"}},
     {},
     {2, kBase, {"a.dll"}},
     {}},
    {"service files of the old version dropped",
     {1, kBase, {"a.dll", "s1.dll", "svc1.dll"}},
     {},
     {2, kBase, {"a.dll"}},
     {},
     false,
     "[Service]\r\nFixLevel=1\r\n[Service Base Files]\r\n1=s1.dll\r\n[Service Shared "
     "Files]\r\n1=svc1.dll\r\n"},
    {"service file the new version lays down",
     {1, kBase, {"a.dll", "s1.dll", "svc1.dll"}},
     {},
     {2, kBase + "2=s1.dll\r\n[Shared Files]\r\n1=svc1.dll\r\n", {"a.dll", "s1.dll", "svc1.dll"}},
     {},
     false,
     "[Service]\r\nFixLevel=1\r\n[Service Base Files]\r\n1=s1.dll\r\n[Service Shared "
     "Files]\r\n1=svc1.dll\r\n"},
};

class KeptListPairTest : public KeptListTest, public ::testing::WithParamInterface<Pair> {
protected:
  void PublishVersion(const Version& v,
                      const std::vector<std::pair<std::string, std::vector<std::string>>>& registry) {
    Publish("ACME.KEPT", v);
    for (const auto& [file, values] : registry) PublishRegistry("ACME.KEPT", file, "AcmeKept", values);
  }
  // The other plug-in, when the row has one, then the old version.
  void InstallOld(const Pair& p) {
    if (p.other) InstallSilently({"ACME.OTHER"});
    PublishVersion(p.old, p.oldRegistry);
    InstallSilently({"ACME.KEPT"});
    ASSERT_EQ(Installed("ACME.KEPT"), "0x1") << Log();
    if (!p.oldService.empty()) {
      Version fixed = p.old;
      fixed.sections += p.oldService;
      PublishVersion(fixed, p.oldRegistry);
      Upgrade();
      ASSERT_EQ(Dword(kRoot + "\\ACME.KEPT", "CurrentFixLevel"), "0x1") << Log();
    }
    PublishVersion(p.next, p.nextRegistry);
  }
};

// Upgrade and repair end as a clean install of the new version, and a remove-all then leaves the
// machine as it was.
TEST_P(KeptListPairTest, UpgradeAndRepairEndAsACleanInstallOfTheNewVersion) {
  const Pair& p = GetParam();
  // At the version of the new one: both lay down the same bytes of their shared file.
  Publish("ACME.OTHER",
          {2, "[Base Files]\r\n1=o.dll\r\n[Shared Files]\r\n1=common.dll\r\n", {"o.dll", "common.dll"}});
  const Image before = Take();

  PublishVersion(p.next, p.nextRegistry);
  if (p.other) InstallSilently({"ACME.OTHER"});
  InstallSilently({"ACME.KEPT"});
  ASSERT_EQ(Installed("ACME.KEPT"), "0x1") << Log();
  const Image clean = Take();
  RemoveAll();
  EXPECT_TRUE(Take() == before) << "a clean install of the new version leaves something\n"
                                << Describe(Take(), before) << Log();

  for (const bool upgrade : {true, false}) {
    SCOPED_TRACE(upgrade ? "upgrade" : "repair");
    InstallOld(p);
    if (upgrade)
      Upgrade();
    else
      Repair();
    EXPECT_EQ(Installed("ACME.KEPT"), "0x1") << Log();
    EXPECT_EQ(Dword(kRoot + "\\ACME.KEPT", "CurrentVersion"), "0x2") << Log();
    const Image after = Take();
    EXPECT_TRUE(after == clean) << Describe(after, clean) << Log();
    RemoveAll();
    const Image removed = Take();
    EXPECT_TRUE(removed == before) << Describe(removed, before) << Log();
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, KeptListPairTest, ::testing::ValuesIn(kPairs), [](const auto& info) {
  std::string name = info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
});

// A fix level leaves the machine as a direct update from the installed version to that level
// would: what an earlier fix level laid down and this one no longer has goes, counts included.
TEST_F(KeptListTest, AFixLevelEndsAsADirectUpdateToIt) {
  const Version fix1{1,
                     kBase +
                         "[Service]\r\nFixLevel=1\r\n[Service Base Files]\r\n1=s1.dll\r\n2=sub\\s3.dll\r\n"
                         "[Service Shared Files]\r\n1=svc1.dll\r\n[Service Registry Files]\r\n1=s1.reg\r\n",
                     {"a.dll", "s1.dll", "sub/s3.dll", "svc1.dll"}};
  const Version fix2{
      1, kBase + "[Service]\r\nFixLevel=2\r\n[Service Base Files]\r\n1=s2.dll\r\n", {"a.dll", "s2.dll"}};
  const Image before = Take();
  const auto install = [&] {
    Publish("ACME.KEPT", {1, kBase, {"a.dll"}});
    InstallSilently({"ACME.KEPT"});
    ASSERT_EQ(Installed("ACME.KEPT"), "0x1") << Log();
  };
  install();
  Publish("ACME.KEPT", fix2);
  Upgrade();
  ASSERT_EQ(Dword(kRoot + "\\ACME.KEPT", "CurrentFixLevel"), "0x2") << Log();
  const Image direct = Take();
  RemoveAll();
  ASSERT_TRUE(Take() == before) << Describe(Take(), before) << Log();

  install();
  Publish("ACME.KEPT", fix1);
  PublishRegistry("ACME.KEPT", "s1.reg", "AcmeFix", {"One"});
  Upgrade();
  ASSERT_EQ(Dword(kRoot + "\\ACME.KEPT", "CurrentFixLevel"), "0x1") << Log();
  ASSERT_TRUE(HasValue("HKLM\\Software\\AcmeFix", "One")) << Log();
  Publish("ACME.KEPT", fix2);
  Upgrade();
  EXPECT_TRUE(
      Logged("File C:\\Program Files\\Vantix\\Plugins\\ACME.KEPT\\s1.dll is no longer part of plug-in "
             "ACME.KEPT and is removed"))
      << Log();
  const Image stepped = Take();
  EXPECT_TRUE(stepped == direct) << Describe(stepped, direct) << Log();
  RemoveAll();
  EXPECT_TRUE(Take() == before) << Describe(Take(), before) << Log();
}

// A plug-in whose new version can no longer be installed here is removed by the upgrade or the
// repair: all of what the installed version laid down goes, not what the new source lists.
TEST_F(KeptListTest, APluginWhoseNewVersionIsBlockedIsRemovedWhole) {
  const Version installed{1,
                          kBase + "[System Files]\r\n1=keptsys.dll\r\n[Registry Files]\r\n1=k.reg\r\n"
                                  "[MRI Files]\r\n1=t.txt\r\n[Help Files]\r\n1=kept.hlp\r\n",
                          {"a.dll", "keptsys.dll", "k.reg", "MRI2924/t.txt", "MRI2924/kept.hlp",
                           "MRI2938/t.txt", "MRI2938/kept.hlp"}};
  // The new version needs a later client and lists other files.
  const Version blocked{2, "LumenMinRelease=V7R2M0\r\n[Base Files]\r\n1=z.dll\r\n", {"z.dll"}};
  const Image before = Take();
  for (const bool upgrade : {true, false}) {
    SCOPED_TRACE(upgrade ? "upgrade" : "repair");
    Publish("ACME.KEPT", installed);
    PublishRegistry("ACME.KEPT", "k.reg", "AcmeKept", {"One"});
    InstallSilently({"ACME.KEPT"});
    ASSERT_EQ(Installed("ACME.KEPT"), "0x1") << Log();
    ASSERT_TRUE(HasValue("HKLM\\Software\\Microsoft\\Windows\\Help", "kept.hlp"));
    Publish("ACME.KEPT", blocked);
    if (upgrade)
      Upgrade();
    else
      Repair();
    EXPECT_FALSE(HasKey(kRoot + "\\ACME.KEPT")) << Log();
    const Image after = Take();
    EXPECT_TRUE(after == before) << Describe(after, before) << Log();
  }
}

// A vendor's ordinary mistakes, one plug-in each: the plug-in is installed whole or refused with
// nothing laid down, a removal takes back all of it and nothing of the others, and a remove-all
// leaves the machine as it was.
TEST_F(KeptListTest, EachPluginIsInstalledWholeOrRefusedAndRemovedWhole) {
  const Image before = Take();
  // Lists one system file as "fullsys.dll." and with ".\": both are the file fullsys.dll, which
  // ACME.PLAIN uses too.
  Publish("ACME.DOTS",
          {1,
           "[Base Files]\r\n1=.\\dots.dll\r\n[System Files]\r\n1=fullsys.dll.\r\n2=.\\fullsys.dll\r\n",
           {"dots.dll", "fullsys.dll"}});
  Publish("ACME.PLAIN", {1,
                         "[Base Files]\r\n1=plain.dll\r\n[System Files]\r\n1=fullsys.dll\r\n",
                         {"plain.dll", "fullsys.dll"}});
  // A language file below a sub-directory, next to one of the same name at the top.
  Publish("ACME.SUB", {1,
                       kBase + "[MRI Files]\r\n1=sub\\x.txt\r\n2=x.txt\r\n",
                       {"a.dll", "MRI2924/sub/x.txt", "MRI2924/x.txt"}});
  // Its registry file is a base file as well.
  Publish("ACME.TWICE",
          {1, "[Base Files]\r\n1=a.dll\r\n2=twice.reg\r\n[Registry Files]\r\n1=twice.reg\r\n", {"a.dll"}});
  PublishRegistry("ACME.TWICE", "twice.reg", "AcmeTwice", {"One"});
  // Its uninstall program is none of its files: it could never be removed.
  Publish("ACME.NOUNINST",
          {1,
           "[System Files]\r\n1=nouninst.dll\r\n[Base Files]\r\n1=a.dll\r\n[UninstallProgram]\r\n"
           "Program=gone.exe\r\nCheckReturnCode=Y\r\n",
           {"a.dll", "nouninst.dll"}});
  // Its help archive unpacks a directory besides the one it names.
  Publish(
      "ACME.HELP",
      {1,
       "EclipseHelp=YES\r\n[Eclipse]\r\nEclipseDirName=com.acme.help\r\nEclipseZipFile=help.zip\r\n" + kBase,
       {"a.dll"}});
  e2e::WriteFile(
      Source("ACME.HELP") / "MRI2924" / "help.zip",
      zel::test::Zip({{"com.acme.help/index.html", "help"}, {"com.acme.extra/more.html", "more"}}));
  InstallSilently({"ACME.DOTS", "ACME.PLAIN", "ACME.SUB", "ACME.TWICE", "ACME.NOUNINST", "ACME.HELP"});

  for (const char* id : {"ACME.DOTS", "ACME.PLAIN", "ACME.SUB", "ACME.TWICE"})
    EXPECT_EQ(Installed(id), "0x1") << id << Log();
  EXPECT_EQ(Dword(kSharedDlls, "C:\\Windows\\System32\\fullsys.dll"), "0x2") << "one use per plug-in";
  EXPECT_EQ(e2e::ReadFile(install_ / "MRI2924" / "ACME.SUB" / "sub" / "x.txt"),
            "MRI2924/sub/x.txt of version 1");
  EXPECT_EQ(e2e::ReadFile(install_ / "MRI2924" / "ACME.SUB" / "x.txt"), "MRI2924/x.txt of version 1");
  EXPECT_TRUE(HasValue("HKLM\\Software\\AcmeTwice", "One"));
  EXPECT_TRUE(
      Logged("Plugin ACME.NOUNINST: its uninstall program gone.exe is not among the files it lays down in "
             "its directory; the plug-in could never be removed and is not installed"))
      << Log();
  EXPECT_FALSE(HasKey(kRoot + "\\ACME.NOUNINST"));
  EXPECT_FALSE(fs::exists(System() / "nouninst.dll"));
  const fs::path eclipse = install_ / "eclipse" / "plugins";
  const bool java = fs::exists(install_ / "JRE" / "bin" / "javaw.exe");
  if (java) {
    EXPECT_EQ(Installed("ACME.HELP"), "0x1") << Log();
    EXPECT_TRUE(fs::exists(eclipse / "com.acme.extra" / "more.html"));
  }

  // Each removal takes what is its own; the file another plug-in uses stays for it.
  for (const char* id : {"ACME.DOTS", "ACME.SUB", "ACME.TWICE", "ACME.HELP"})
    Run({std::string("/REMOVE=") + id});
  EXPECT_EQ(Dword(kSharedDlls, "C:\\Windows\\System32\\fullsys.dll"), "0x1") << Log();
  EXPECT_TRUE(fs::exists(System() / "fullsys.dll"));
  EXPECT_FALSE(HasKey("HKLM\\Software\\AcmeTwice")) << Log();
  EXPECT_FALSE(fs::exists(install_ / "MRI2924" / "ACME.SUB"));
  EXPECT_FALSE(fs::exists(eclipse / "com.acme.extra"));
  EXPECT_FALSE(fs::exists(eclipse / "com.acme.help"));

  RemoveAll();
  const Image removed = Take();
  EXPECT_TRUE(removed == before) << Describe(removed, before) << Log();
}

} // namespace
