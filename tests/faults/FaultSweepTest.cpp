// The fault and crash sweeps of the paths that change a machine: each fails, or ends the run at,
// every call its path makes, one run per call (see FaultSweep.h, CrashSweep.h), and prints the
// path's number of injection points.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "operations/CzelPluginInstallWizard.h"
#include "operations/RemoveRepair.h"
#include "plugin/zelPlugin.h"
#include "tests/faults/CrashSweep.h"
#include "tests/faults/FaultSweep.h"

namespace faults_test {
namespace {

// The one sample the single-plug-in paths install and remove. It is also the first of kOffered,
// and its SETUP.INI is the one edited for the Fixed and Newer machines.
const wchar_t* const kLedger = L"NORVIK.LEDGER";
// Every sample the silent list names; SetUp asserts that each one is installed before it saves the
// Installed machine.
const std::vector<std::wstring> kOffered = {L"NORVIK.LEDGER", L"NORVIK.NOTES", L"NORVIK.COUNSEL"};

// Creates the parent directories first because a fresh machine copy may lack them. It truncates so
// that a shorter text, such as the javaw script, leaves none of the old bytes behind.
void WriteHost(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string ReadHost(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the first `from` in the host file `path` by `to`.
bool EditHost(const fs::path& path, const std::string& from, const std::string& to) {
  std::string text = ReadHost(path);
  const std::size_t at = text.find(from);
  // Returning false lets the ASSERTs in SetUp stop when a sample's SETUP.INI no longer holds the
  // expected text, instead of sweeping an unchanged machine.
  if (at == std::string::npos) return false;
  text.replace(at, from.size(), to);
  WriteHost(path, text);
  return true;
}

// The silent list C:\cfg\ZELSILENTPLG.INI that installs the offered samples.
std::string SilentList() {
  // One "ID=YES" line per offered sample under [Plugins], each ended by CRLF, e.g.
  // "NORVIK.LEDGER=YES\r\n".
  std::string list = "[Plugins]\r\n";
  for (const std::wstring& id : kOffered) list += zel::text::ToUtf8(id) + "=YES\r\n";
  return list;
}

void RunSilent() {
  g_strSrcDir = L"D:\\";
  g_strSilentIni = L"C:\\cfg";
  CzelPluginInstallWizard wizard(MODE_SILENT, nullptr);
}

// The prepared machines, made once for the whole binary.
class Machines : public ::testing::Environment {
public:
  // Builds the machines in the order each step needs: Base from make-machine, Installed as Base
  // after a silent install, then Fixed and Newer as copies of Installed with one edit each.
  void SetUp() override {
    // An empty path would put every machine under the working directory.
    ASSERT_FALSE(dir_.Path().empty());
    // On failure this prints make-machine's output, which MakeSampleMachine sends (stdout and
    // stderr both) to the root's path plus ".out".
    ASSERT_TRUE(MakeSampleMachine(Base())) << ReadHost(Base().string() + ".out");
    WriteHost(HostIn(Base(), L"C:\\cfg\\ZELSILENTPLG.INI"), SilentList());
    // A Java runtime that ends at once: a real one's start-up would make every run many times
    // slower, and what the tool does around it (start, wait, exit code) is the same.
    const fs::path javaw = HostIn(Base(), kInstallPath + L"\\JRE\\bin\\javaw.exe");
    // The runtime is replaced only where the sample machine holds one; the script ends with exit
    // code 0.
    if (fs::exists(javaw)) WriteHost(javaw, "#!/bin/sh\nexit 0\n");
    // The offered samples installed by a silent run, as an administrator would lay them down.
    {
      // The Session works on its own copy of Base and removes that copy when it goes out of scope,
      // so the installed result must be copied out inside this block.
      Session session(Base());
      ASSERT_TRUE(session.Ready());
      RunSilent();
      for (const std::wstring& id : kOffered) {
        // "uninstall" stands where a source directory would go; only the installed state is asked
        // here.
        zelPlugin plugin(id, L"uninstall");
        ASSERT_TRUE(plugin.IsInstalled()) << zel::text::ToUtf8(id);
      }
      // With the preparation run's log dropped, a run started from Installed, Fixed or Newer finds
      // only its own lines in instlog.txt.
      fs::remove(session.Host(kInstallPath + L"\\instlog.txt"));
      fs::copy(session.Root(), Installed(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    // A fix level and a version above the installed ones on the source of NORVIK.LEDGER.
    const std::wstring ledgerSetup = kProdData + L"\\NORVIK.LEDGER\\SETUP.INI";
    fs::copy(Installed(), Fixed(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Fixed differs from Installed only in the ledger's FixLevel (2 installed, 3 offered);
    // ServiceUpdatePath starts from this machine.
    ASSERT_TRUE(EditHost(HostIn(Fixed(), ledgerSetup), "FixLevel=2", "FixLevel=3"));
    fs::copy(Installed(), Newer(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // Newer differs from Installed only in the ledger's Version (3 installed, 4 offered);
    // MajorUpgradePath starts from this machine.
    ASSERT_TRUE(EditHost(HostIn(Newer(), ledgerSetup), "Version=3", "Version=4"));
  }

  // Each machine is a directory under the one temporary directory. The functions are static so the
  // path builders below can name a machine without the environment object.
  static fs::path Base() { return fs::path(dir_.Path()) / "base"; }
  static fs::path Installed() { return fs::path(dir_.Path()) / "installed"; }
  static fs::path Fixed() { return fs::path(dir_.Path()) / "fixed"; }
  static fs::path Newer() { return fs::path(dir_.Path()) / "newer"; }

private:
  // Maps "X:\a\b" to root/drive_x/a/b, lower-casing the drive letter and dropping the first three
  // characters. For example, "C:\cfg\ZELSILENTPLG.INI" gives root/drive_c/cfg/ZELSILENTPLG.INI.
  // SetUp uses it on machines that have no Session.
  static fs::path HostIn(const fs::path& root, const std::wstring& windowsPath) {
    fs::path p = root / ("drive_" + std::string(1, static_cast<char>(std::tolower(windowsPath[0]))));
    std::wstring rest = windowsPath.substr(3);
    for (std::size_t start = 0; start < rest.size();) {
      std::size_t end = rest.find(L'\\', start);
      if (end == std::wstring::npos) end = rest.size();
      p /= zel::text::ToUtf8(rest.substr(start, end - start));
      start = end + 1;
    }
    return p;
  }
  // Static, so the directory outlives SetUp and all four machines stay until the binary ends.
  static zel::test::TempDir dir_;
};

// Constructed during static initialisation, so the directory exists before SetUp runs.
zel::test::TempDir Machines::dir_("zel-sweep-machines");
// gtest takes ownership of the environment and runs its SetUp once before the first test. The
// pointer is kept only so that the registration happens at static initialisation.
const auto* const kMachines = ::testing::AddGlobalTestEnvironment(new Machines);

// Failures the paths ignore by design, each with the reason; docs/fault-injection.md lists them.
const std::vector<SilentRule> kCommon = {
    {L"*", L"*\\instlog.txt", "the install log: a line that cannot be written cannot say so"},
    {L"wideCharToMultiByte", L"*",
     "a log line that cannot be converted is written with its ASCII characters"},
    {L"multiByteToWideChar", L"*", "text that cannot be converted is taken with its ASCII characters"},
    {L"regQueryValue", L"*", "a registry value that cannot be read reads as missing (CcfReg)"},
    {L"regEnumKey", L"*", "an enumeration that fails ends the walk with the keys found so far (CcfReg)"},
    {L"getProcAddress", L"*!ZelGetResources",
     "a name library without its table leaves the translated texts empty"},
    {L"loadLibrary", L"*\\MRI*\\*\\*.dll",
     "a name library that cannot be loaded leaves the translated texts empty"},
    {L"deleteFile", L"*\\SETUPTMP.INI", "the temporary copy of a SETUP.INI is overwritten by the next read"},
    {L"findNext", L"*\\MRI*", "a language search that fails ends with the languages found so far"},
    {L"openFile", L"*.reg", "a registry file whose macros cannot be filled in is imported as it is"},
    {L"fileRead", L"*.reg", "a registry file whose macros cannot be filled in is imported as it is"},
    {L"findFirst", L"*", "an existence probe that fails reads as missing (FileFinder)"},
    {L"getProfileString", L"*\\Plugin.ini", "the catalogue probe before a section is cleared reads as empty"},
    {L"*", L"*\\setup\\prepare.exe*",
     "a program whose return code is not checked goes on whatever its wait says"},
    {L"regDeleteValue", L"*\\SharedDLLs\\*", "a use count that cannot be released keeps the file"},
    {L"openFile", L"*\\SETUP.INI", "a SETUP.INI that cannot be opened is reported in dependency.txt"},
    {L"shellExecute", L"REGEDIT.EXE", "logged by the registry file it was to import, not by REGEDIT's name"},
    {L"*", L"*\\dependency.txt", "a line of the dependency report that cannot be written is lost"},
    {L"deleteFile", L"*",
     "files removed without a list (SETUP.INI, the kept list, Java files) go without a log line"},
    {L"getProfileSection", L"*\\ZELSILENTPLG.INI",
     "a list that cannot be read is logged as one without lines"},
    {L"regDeleteKey", L"*\\Halden Stratos\\Plugins",
     "the plug-in root goes only when empty; 5 is its answer while a record stays"},
};

// Appends the common rules after the path's own; every path below passes none of its own.
std::vector<SilentRule> With(std::vector<SilentRule> rules) {
  rules.insert(rules.end(), kCommon.begin(), kCommon.end());
  return rules;
}

// A report with no injection points would pass with no failures, so points > 0 is checked as well.
// The failures are joined one per line for the message.
void ExpectClean(const SweepReport& report) {
  EXPECT_GT(report.points, 0u);
  std::string all;
  for (const std::string& failure : report.failures) all += failure + "\n";
  EXPECT_TRUE(report.failures.empty()) << report.failures.size() << " faults:\n" << all;
}

// The paths that change a machine, each on the machine it starts from.
SweepPath InstallPath() {
  // Starts from Base, where nothing is installed. It reads the ledger's SETUP.INI from its source
  // (D:\VUDEDUR\ProdData\TarnPlugin\NORVIK.LEDGER) and installs unless the plug-in reports itself
  // blocked. Install's result is discarded; the sweep's report is what the test judges.
  return {"install", Machines::Base(),
          [] {
            zelPlugin plugin(kLedger, kProdData + L"\\" + kLedger);
            plugin.ReadSetupIni();
            if (!plugin.IsBlocked()) (void)plugin.Install();
          },
          With({})};
}
// Starts from Installed; "uninstall" again stands where a source directory would go.
SweepPath UninstallPath() {
  return {"uninstall", Machines::Installed(),
          [] {
            zelPlugin plugin(kLedger, L"uninstall");
            // As /REMOVE does: an unfinished install or removal is finished too.
            if (plugin.IsInstalled() || plugin.IsUnfinished()) (void)plugin.Uninstall();
          },
          With({})};
}
// Starts from Fixed, so the console upgrade mode meets a higher FixLevel on the ledger's source.
SweepPath ServiceUpdatePath() {
  return {"service update (/MINORUPG)", Machines::Fixed(),
          [] { CzelPluginInstallWizard wizard(MODE_UPGRADE_CONSOLE, nullptr); }, With({})};
}
// Starts from Newer, so the same mode meets a higher Version instead.
SweepPath MajorUpgradePath() {
  return {"major upgrade (/MINORUPG after a new version)", Machines::Newer(),
          [] { CzelPluginInstallWizard wizard(MODE_UPGRADE_CONSOLE, nullptr); }, With({})};
}
// Starts from Base, which holds the silent list SetUp wrote.
SweepPath SilentInstallPath() {
  return {"silent install", Machines::Base(), [] { RunSilent(); }, With({})};
}
SweepPath RemoveAllPath() {
  return {"remove all (/REMOVEPROD)", Machines::Installed(),
          [] {
            Clogger log;
            zel::operations::RemoveAllPlugins(log);
          },
          With({})};
}
SweepPath RepairPath() {
  return {"repair (/REPAIR)", Machines::Installed(),
          [] {
            // Set inside the run because each Session resets the globals when it starts.
            g_strSrcDir = L"D:\\";
            Clogger log;
            zel::operations::RepairPlugins(log);
          },
          With({})};
}

// Each fault sweep fails one call per run and expects no failure reported at any of the path's
// points.
TEST(FaultSweep, Install) { ExpectClean(Sweep(InstallPath())); }
TEST(FaultSweep, Uninstall) { ExpectClean(Sweep(UninstallPath())); }
TEST(FaultSweep, ServiceUpdate) { ExpectClean(Sweep(ServiceUpdatePath())); }
TEST(FaultSweep, MajorUpgrade) { ExpectClean(Sweep(MajorUpgradePath())); }
TEST(FaultSweep, SilentInstall) { ExpectClean(Sweep(SilentInstallPath())); }
TEST(FaultSweep, RemoveAll) { ExpectClean(Sweep(RemoveAllPath())); }
TEST(FaultSweep, Repair) { ExpectClean(Sweep(RepairPath())); }

// The sanitizer build checks memory, which the fault sweeps exercise on the same code; its crash
// sweeps, several times slower, run only when a sweep limit is asked for.
constexpr const char* kSanitizerSkip = "crash sweeps under the sanitizers run with ZELINPLG_SWEEP_LIMIT set";
// Skips only in a sanitized build, and there only while ZELINPLG_SWEEP_LIMIT is unset or empty;
// setting it to any non-empty value runs the crash sweeps under the sanitizers too.
bool SkippedUnderSanitizers() {
  const char* limit = std::getenv("ZELINPLG_SWEEP_LIMIT");
  return kSanitized && (limit == nullptr || *limit == '\0');
}

// ended > 0 is checked on top of points > 0, because a sweep whose runs all got past their call
// would report no failures without having tested recovery.
void ExpectRecovered(const CrashReport& report) {
  EXPECT_GT(report.points, 0u);
  EXPECT_GT(report.ended, 0u) << "no run ended at its call: the sweep tested nothing";
  std::string all;
  for (const std::string& failure : report.failures) all += failure + "\n";
  EXPECT_TRUE(report.failures.empty()) << report.failures.size() << " points not recovered:\n" << all;
}

TEST(CrashSweep, Install) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(InstallPath()));
}
TEST(CrashSweep, Uninstall) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(UninstallPath()));
}
TEST(CrashSweep, ServiceUpdate) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(ServiceUpdatePath()));
}
TEST(CrashSweep, MajorUpgrade) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(MajorUpgradePath()));
}
TEST(CrashSweep, SilentInstall) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(SilentInstallPath()));
}
TEST(CrashSweep, RemoveAll) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(RemoveAllPath()));
}
TEST(CrashSweep, Repair) {
  if (SkippedUnderSanitizers()) GTEST_SKIP() << kSanitizerSkip;
  ExpectRecovered(CrashSweep(RepairPath()));
}

} // namespace
} // namespace faults_test
