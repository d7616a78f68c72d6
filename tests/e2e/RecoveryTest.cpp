// Runs that fail half way, through the real program on sample machines: an install that fails after
// it began to lay the plug-in down stays removable and is finished by the next install without a
// second use count; a removal that cannot delete everything keeps the record and is finished by the
// next one; a major upgrade that fails keeps the installed version and gets no service files; a run
// killed at any moment is finished by the same command.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "KeptListFixture.h"

namespace {

namespace fs = std::filesystem;
using e2e::Describe;
using e2e::Image;
using e2e::KeptListTest;
using e2e::Version;
const std::string& kRoot = e2e::kPluginRoot;
const std::string& kSharedDlls = e2e::kSharedDllsKey;

class RecoveryTest : public KeptListTest {
protected:
  // A file the machine has that cannot be deleted or written over (the read-only attribute).
  static void MakeReadOnly(const fs::path& path, bool readOnly) {
    fs::permissions(path, fs::perms::owner_write,
                    readOnly ? fs::perm_options::remove : fs::perm_options::add);
  }
};

const std::string kSets =
    "[Base Files]\r\n1=a.dll\r\n[Shared Files]\r\n1=common.dll\r\n[System Files]\r\n1=rec.dll\r\n"
    "[Registry Files]\r\n1=rec.reg\r\n[MRI Files]\r\n1=t.txt\r\n";
const std::vector<std::string> kFiles = {"a.dll", "common.dll", "rec.dll", "MRI2924/t.txt"};

// Each way an install can fail after it began: what it laid down is removed by the next removal, and
// once the source is mended the next install finishes it with one use of each shared file.
TEST_F(RecoveryTest, AFailedInstallIsRemovedOrFinishedByTheNextRun) {
  struct Case {
    const char* name;
    std::string sections;          // added to kSets
    std::vector<std::string> more; // files besides kFiles
    std::string blocker;           // a read-only file of the machine below C:, "" for none
  };
  const Case cases[] = {
      {"a failing pre-install program",
       "[PreInstallProgram]\r\nProgram=pre.exe\r\nCmdLine=/exit=1\r\nCheckReturnCode=Y\r\n",
       {"pre.exe"},
       ""},
      {"a file that cannot be written over",
       "[Core Files]\r\n1=locked.dll\r\n",
       {"locked.dll"},
       "Windows/System32/locked.dll"},
  };
  // The other plug-in that counts the shared file too.
  Publish("ACME.OTHER",
          {1, "[Base Files]\r\n1=o.dll\r\n[Shared Files]\r\n1=common.dll\r\n", {"o.dll", "common.dll"}});
  InstallSilently({"ACME.OTHER"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.blocker.empty()) {
      e2e::WriteFile(root_ / "drive_c" / c.blocker, "the machine's");
      MakeReadOnly(root_ / "drive_c" / c.blocker, true);
    }
    const Image before = Take();
    std::vector<std::string> files = kFiles;
    files.insert(files.end(), c.more.begin(), c.more.end());
    Publish("ACME.REC", {1, kSets + c.sections, files});
    PublishRegistry("ACME.REC", "rec.reg", "AcmeRec", {"One"});

    for (const char* removal : {"/REMOVE=ACME.REC", "/REMOVEPROD"}) {
      InstallSilently({"ACME.REC"});
      ASSERT_TRUE(Logged("Plug-in ACME.REC was not installed successfully check previous errors")) << Log();
      EXPECT_EQ(Installed("ACME.REC"), "0x0") << "an install that did not finish";
      if (std::string(removal) == "/REMOVEPROD") {
        RemoveAll();
        ASSERT_FALSE(HasKey(kRoot + "\\ACME.OTHER"));
        InstallSilently({"ACME.OTHER"});
      } else {
        Run({removal});
      }
      const Image removed = Take();
      EXPECT_TRUE(removed == before) << removal << "\n" << Describe(removed, before) << Log();
    }

    // Tried again, then tried with the source mended: one use of each shared file.
    InstallSilently({"ACME.REC"});
    InstallSilently({"ACME.REC"});
    if (!c.blocker.empty()) MakeReadOnly(root_ / "drive_c" / c.blocker, false);
    Publish("ACME.REC", {1, kSets + (c.blocker.empty() ? "" : c.sections), files});
    PublishRegistry("ACME.REC", "rec.reg", "AcmeRec", {"One"});
    InstallSilently({"ACME.REC"});
    EXPECT_TRUE(Logged("Plug-in ACME.REC was installed successfully")) << Log();
    EXPECT_EQ(Installed("ACME.REC"), "0x1");
    EXPECT_EQ(Dword(kSharedDlls, "C:\\Program Files\\Vantix\\Shared\\common.dll"), "0x2");
    EXPECT_EQ(Dword(kSharedDlls, "C:\\Windows\\System32\\rec.dll"), "0x1");
    Run({"/REMOVE=ACME.REC"});
    EXPECT_EQ(Dword(kSharedDlls, "C:\\Program Files\\Vantix\\Shared\\common.dll"), "0x1") << Log();
    EXPECT_FALSE(HasKey(kRoot + "\\ACME.REC"));
    if (!c.blocker.empty()) fs::remove(root_ / "drive_c" / c.blocker);
  }
}

// A removal that cannot delete a file keeps the record and the list, gives each use back once, and
// the next removal finishes it.
TEST_F(RecoveryTest, ARemovalThatLeavesAFileIsFinishedByTheNextOne) {
  Publish("ACME.OTHER",
          {1, "[Base Files]\r\n1=o.dll\r\n[Shared Files]\r\n1=common.dll\r\n", {"o.dll", "common.dll"}});
  const Image before = Take();
  InstallSilently({"ACME.OTHER"});
  const Image other = Take();
  Publish("ACME.REC", {1, kSets, kFiles});
  PublishRegistry("ACME.REC", "rec.reg", "AcmeRec", {"One"});
  InstallSilently({"ACME.REC"});
  ASSERT_EQ(Installed("ACME.REC"), "0x1") << Log();
  const fs::path locked = install_ / "Plugins" / "ACME.REC" / "a.dll";
  MakeReadOnly(locked, true);

  for (int attempt = 0; attempt < 2; ++attempt) {
    Run({"/REMOVE=ACME.REC"});
    EXPECT_TRUE(
        Logged("Unable to delete file C:\\Program Files\\Vantix\\Plugins\\ACME.REC\\a.dll when uninstalling "
               "ACME.REC, rc=5"))
        << Log();
    EXPECT_TRUE(
        Logged("Plug-in ACME.REC was not uninstalled completely: what is logged above stays, and its record "
               "and list stay so that the next removal finishes it"))
        << Log();
    EXPECT_EQ(Installed("ACME.REC"), "0x0");
    EXPECT_EQ(Dword(kSharedDlls, "C:\\Program Files\\Vantix\\Shared\\common.dll"), "0x1")
        << "given back once";
    EXPECT_FALSE(HasKey("HKLM\\Software\\AcmeRec"));
  }
  MakeReadOnly(locked, false);
  Run({"/REMOVE=ACME.REC"});
  const Image finished = Take();
  EXPECT_TRUE(finished == other) << Describe(finished, other) << Log();
  RemoveAll();
  EXPECT_TRUE(Take() == before) << Describe(Take(), before);
}

// A major upgrade whose install fails keeps the installed version removable, and the minor upgrade
// of the same run lays none of the new version's service files over it.
TEST_F(RecoveryTest, AFailedMajorUpgradeKeepsTheInstalledVersion) {
  const Image before = Take();
  Publish("ACME.REC", {1, kSets, kFiles});
  PublishRegistry("ACME.REC", "rec.reg", "AcmeRec", {"One"});
  InstallSilently({"ACME.REC"});
  ASSERT_EQ(Installed("ACME.REC"), "0x1") << Log();
  std::vector<std::string> files = kFiles;
  for (const char* more : {"b.dll", "pre.exe", "svc.dll"}) files.push_back(more);
  Publish("ACME.REC",
          {2,
           "[Base Files]\r\n1=a.dll\r\n2=b.dll\r\n3=pre.exe\r\n[PreUpgradeProgram]\r\nProgram=pre.exe\r\n"
           "CmdLine=/exit=1\r\nCheckReturnCode=Y\r\n[Service]\r\nFixLevel=1\r\n[Service Base "
           "Files]\r\n1=svc.dll\r\n",
           files});
  Upgrade();
  EXPECT_TRUE(Logged("Plugin ACME.REC was not re-installed, see previous messages")) << Log();
  EXPECT_TRUE(Logged("Plugin ACME.REC is not updated: its new version could not be installed")) << Log();
  EXPECT_FALSE(Logged("Plug-in ACME.REC is up to date")) << Log();
  EXPECT_EQ(Dword(kRoot + "\\ACME.REC", "CurrentVersion"), "0x1");
  EXPECT_EQ(Dword(kRoot + "\\ACME.REC", "CurrentFixLevel"), "0x0");
  EXPECT_FALSE(fs::exists(install_ / "Plugins" / "ACME.REC" / "svc.dll"));
  RemoveAll();
  const Image removed = Take();
  EXPECT_TRUE(removed == before) << Describe(removed, before) << Log();
}

// A power cut at a random moment of a silent install or a /REMOVE (the run and every program it
// started killed at once): the same command run again leaves the machine as an uninterrupted run
// does. The moments are drawn from a fixed seed, closing in on the part of the run that changes
// the machine.
TEST_F(RecoveryTest, ARunKilledAtAnyMomentIsFinishedByTheSameCommand) {
  constexpr int kRounds = 6;      // kills per command at least,
  constexpr int kMidway = 1;      // of which half way at least (a slow build jitters), unless
  constexpr int kMostRounds = 60; // this many did not find one
  const std::vector<std::string> silent = {"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"};
  e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI",
                 "[Plugins]\r\nNORVIK.LEDGER=YES\r\nNORVIK.NOTES=YES\r\nNORVIK.COUNSEL=YES\r\n");
  const fs::path saved = root_.string() + "-saved";
  std::mt19937 random(20261213);
  for (const std::vector<std::string>& command :
       {silent, std::vector<std::string>{"/REMOVE=NORVIK.LEDGER"}}) {
    SCOPED_TRACE(command[0]);
    fs::remove_all(saved);
    fs::copy(root_, saved, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const Image before = Take();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunTool(command), 0) << Output();
    const auto length = std::chrono::steady_clock::now() - start;
    const Image expected = Take();
    const fs::path finished = root_.string() + "-finished";
    fs::remove_all(finished);
    fs::copy(root_, finished, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // The moments close in on the window in which the run changes the machine: a kill that left
    // the machine as it was moves the window's start, one that came after the end moves its end,
    // so that a loaded machine, slower than the timed run, still sees kills half way.
    long long from = 0;
    long long to = std::chrono::duration_cast<std::chrono::microseconds>(length).count() * 3 / 2;
    int midway = 0; // kills that left the machine half way
    for (int round = 0; round < kRounds || (midway < kMidway && round < kMostRounds); ++round) {
      fs::remove_all(root_);
      fs::copy(saved, root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      const long long at = std::uniform_int_distribution<long long>(from, std::max(from + 1, to))(random);
      SCOPED_TRACE("killed after " + std::to_string(at) + " us");
      const pid_t run = StartTool(command, {}, true);
      ASSERT_GT(run, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(at));
      ::kill(-run, SIGKILL);
      (void)e2e::WaitProgram(run);
      const Image left = Take();
      if (left == before)
        from = at;
      else if (left == expected)
        to = at;
      else
        ++midway;
      ASSERT_EQ(RunTool(command), 0) << Output();
      const Image got = Take();
      EXPECT_TRUE(got == expected) << Describe(expected, got) << Log();
    }
    EXPECT_GE(midway, kMidway) << "too few kills came while the run was changing the machine";
    // The next command starts from the uninterrupted run's machine.
    fs::remove_all(root_);
    fs::copy(finished, root_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::remove_all(finished);
  }
  fs::remove_all(saved);
}

} // namespace
