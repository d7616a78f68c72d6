// ShellProcess, RunProgram and ExecuteAndWait: which program is started, whether the tool waits
// for it, what the result is and what the log says; over a platform that records the process
// calls, and with the stand-in plugprog.exe really run on the machine.
#include <gmock/gmock.h>

#include "platform/ProxyPlatform.h"
#include "tests/plugin/PluginFixture.h"

#include "plugin/ShellProcess.h"

namespace plugin_test {
namespace {

using Lines = std::vector<std::string>;
using ::testing::HasSubstr;

// Identifier of the plug-in under test. It names its section in the catalogue, and SourceDir(kId)
// is the directory the expected paths and messages show as C:\Src\P.RUN.
const std::wstring kId = L"P.RUN";
// Catalogue of the run. Across the cases, RunProgram starts a section's program only when this
// file's [P.RUN] section sets that section's key to exactly Y or y.
const std::wstring kCatalogue = kInstallPath + L"\\Plugin.ini";
// Install path given to each plug-in. Post-install, post-upgrade and uninstall programs are
// resolved against it, as EachSectionRunsFromItsDirectory shows.
const std::wstring kPluginDir = kInstallPath + L"\\Plugins\\P.RUN";

// Passes every call to the machine but the process calls, which it records and answers.
class ProcessCalls : public pf::ProxyPlatform {
public:
  // Every call not overridden below goes to `inner`, so SETUP.INI, the catalogue and the log are
  // still read and written on the machine.
  explicit ProcessCalls(pf::Platform& inner) : ProxyPlatform(inner) {}
  // With 0, both start calls succeed and hand out handle 77. Any other value is returned as the
  // error with kInvalidProcess, so the code under test has nothing to wait for or close.
  pf::ErrorCode startResult = 0;
  // Answered to every wait, whatever the handle or time. kWaitTimeout drives the time-limit path
  // and kWaitFailed the abnormal-wait path.
  std::uint32_t waitResult = pf::kWaitObject0;
  // Exit code handed out by processExitCode, which always reports success.
  std::uint32_t exitCode = 0;
  // Record that the tests compare whole, in call order. For example, a start of C:\P\a.exe with -x
  // and no directory is recorded as "start C:\P\a.exe|-x|".
  std::vector<std::wstring> calls;

  pf::ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                             const std::wstring& directory, pf::ProcessHandle& process) override {
    // File, parameters and directory are joined with '|', so an empty part stays visible, as in
    // "...a.exe||" for a section without CmdLine.
    calls.push_back(L"start " + file + L"|" + parameters + L"|" + directory);
    // 77 is the one fake handle, so the expected lists can name "wait 77" and "close 77".
    process = startResult == 0 ? 77 : pf::kInvalidProcess;
    return startResult;
  }
  pf::ErrorCode createProcess(const std::wstring& commandLine, const std::wstring& workingDirectory,
                              pf::ProcessHandle& process) override {
    calls.push_back(L"create " + commandLine + L"|" + workingDirectory);
    process = startResult == 0 ? 77 : pf::kInvalidProcess;
    return startResult;
  }
  std::uint32_t waitForProcess(pf::ProcessHandle process, std::uint32_t milliseconds) override {
    // An endless wait is recorded bare and a bounded one gets " timed". This lets the tests see
    // whether g_dwProgramTimeLimit was applied.
    calls.push_back(L"wait " + std::to_wstring(process) + (milliseconds == pf::kInfinite ? L"" : L" timed"));
    return waitResult;
  }
  // Not recorded: only the code it hands out matters to the checks.
  pf::ErrorCode processExitCode(pf::ProcessHandle, std::uint32_t& code) override {
    code = exitCode;
    return 0;
  }
  pf::ErrorCode terminateProcess(pf::ProcessHandle process, std::uint32_t code) override {
    // The code passed in is part of the record, and terminateResult decides whether ending the
    // process succeeds.
    calls.push_back(L"terminate " + std::to_wstring(process) + L" " + std::to_wstring(code));
    return terminateResult;
  }
  void closeProcess(pf::ProcessHandle process) override {
    // Recorded so the tests see a handle released, and see no close when no start produced a
    // handle.
    calls.push_back(L"close " + std::to_wstring(process));
  }
  // 0 lets terminateProcess succeed; the time-limit test sets 5 to take the "could not be ended"
  // branch.
  pf::ErrorCode terminateResult = 0;
};

class ProgramRunTest : public PluginTest {
protected:
  // Builds the plug-in from the SETUP.INI text and points its install path at kPluginDir, the
  // directory post-install programs are resolved against.
  std::unique_ptr<zelPlugin> Plugin(const std::string& setupIni) {
    auto plugin = MakePlugin(kId, setupIni);
    plugin->SetInstallPath(kPluginDir);
    return plugin;
  }
  // The catalogue a run starts from.
  void Record(const std::string& catalogue) {
    // Record always writes the file, even for an empty catalogue; the RunCase loop removes it
    // again when a case wants none.
    WriteBytes(kCatalogue, catalogue);
    // Clears what the run's catalogue holds, so the next RunProgram judges from the file just
    // written and not from an earlier case's contents.
    zel::plugin::Catalogue::OfRun().Forget();
  }
};

// --- RunProgram with recorded process calls ---

struct RunCase {
  const char* name;
  std::string section;   // the PreInstallProgram section's keys
  std::string catalogue; // Plugin.ini ("" for none)
  // Non-zero, for example 2, makes the start fail; the log then carries it as "rc = 2".
  pf::ErrorCode startResult = 0;
  std::uint32_t exitCode = 0;
  // Expected ProcessCalls record.
  std::vector<std::wstring> calls;
  // Expected return of RunProgram.
  bool result;
  // Expected messages, in order.
  Lines messages;
};

// Catalogue that marks P.RUN's PreInstallProgram as usable, the precondition for any run in the
// table.
const std::string kRecorded = "[P.RUN]\r\nPreInstallProgram=Y\r\n";
// Expected start of a.exe: resolved below the descriptor's directory, /x as parameters, and an
// empty directory.
const std::wstring kStart = L"start C:\\Src\\P.RUN\\a.exe|/x|";
const std::wstring kWait = L"wait 77";
const std::wstring kClose = L"close 77";
const std::string kProgram = "C:\\Src\\P.RUN\\a.exe";
// First log line of a run. `wait` and `check` echo the section's values, empty when a key is
// absent, as in Going("n", "") for Wait=n. With CheckReturnCode=y, Wait is shown as Y even though
// the section says N.
std::string Going(const std::string& wait, const std::string& check) {
  return "Program " + kProgram + " is going to be executed, Wait= " + wait + ", CheckRC= " + check;
}
// Last line of a passing step. An unchecked step whose start failed also ends with it, carrying
// the start's rc, as in "successful rc= 2".
const std::string kSuccess = "Execution of program " + kProgram + ", successful rc= 0";
// Written only after a wait, with the exit code the platform reported.
std::string Ended(int code) {
  return "Program " + kProgram + " ended with exit code " + std::to_string(code);
}

// ShellProcess keeps the handle a start gave it and has released it by the end of its block.
// GetExitCode succeeds only when it waited on a started process.
TEST_F(ProgramRunTest, AShellProcessStartsOpensAndClosesTheHandleItKept) {
  struct Case {
    const char* name;
    bool wait;
    pf::ErrorCode startResult;
    std::vector<std::wstring> expected;
    bool exitKnown;
  };
  const Case cases[] = {
      {"start", false, 0, {L"start C:\\P\\a.exe|-x|", L"close 77"}, false},
      {"start and wait", true, 0, {L"start C:\\P\\a.exe|-x|", L"wait 77", L"close 77"}, true},
      // Nothing was started, so there is neither a wait nor a handle to close.
      {"missing program", true, pf::err::kFileNotFound, {L"start C:\\P\\a.exe|-x|"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessCalls platform(Base());
    platform.startResult = c.startResult;
    // 3 rather than 0, so an exit code that was really read differs from the local initialised to
    // 0.
    platform.exitCode = 3;
    // While `use` lives, pf calls go to the recorder instead of the machine.
    pf::PlatformOverride use(platform);
    bool exitKnown = false;
    {
      ShellProcess process;
      if (c.wait)
        process.StartAndWait(L"C:\\P\\a.exe", L"-x");
      else
        process.Start(L"C:\\P\\a.exe", L"-x");
      // The start's error is handed back unchanged, and 0 when it started.
      EXPECT_EQ(process.GetResult(), c.startResult);
      std::uint32_t code = 0;
      exitKnown = process.GetExitCode(code);
      if (exitKnown) {
        EXPECT_EQ(code, 3u);
      }
    }
    EXPECT_EQ(platform.calls, c.expected);
    EXPECT_EQ(exitKnown, c.exitKnown);
  }
}

// From the cases: a run waits unless Wait is exactly N or n, so "No" still waits. Only
// CheckReturnCode of Y or y turns the check on, "YES" does not, and the check forces a wait. With
// the check on, a failed start or an exit code other than 0 fails the step; without it, both are
// only logged and the step passes. A section the catalogue does not mark Y does nothing and passes
// silently. A refused Program fails only with the check.
TEST_F(ProgramRunTest, StartsWaitsAndJudgesAsTheSectionSays) {
  const RunCase cases[] = {
      {"no Wait waits",
       "Program=a.exe\r\nCmdLine=/x\r\n",
       kRecorded,
       0,
       0,
       {kStart, kWait, kClose},
       true,
       {Going("", ""), Ended(0), kSuccess}},
      {"Wait n does not",
       "Program=a.exe\r\nCmdLine=/x\r\nWait=n\r\n",
       kRecorded,
       0,
       0,
       {kStart, kClose},
       true,
       {Going("n", ""), kSuccess}},
      {"CheckReturnCode Y with Wait N waits",
       "Program=a.exe\r\nCmdLine=/x\r\nWait=N\r\nCheckReturnCode=y\r\n",
       kRecorded,
       0,
       0,
       {kStart, kWait, kClose},
       true,
       {Going("Y", "y"), Ended(0), kSuccess}},
      {"Wait No waits",
       "Program=a.exe\r\nCmdLine=/x\r\nWait=No\r\n",
       kRecorded,
       0,
       0,
       {kStart, kWait, kClose},
       true,
       {Going("No", ""), Ended(0), kSuccess}},
      {"CheckReturnCode YES is off: Wait N stands, a failed start goes on",
       "Program=a.exe\r\nCmdLine=/x\r\nWait=N\r\nCheckReturnCode=YES\r\n",
       kRecorded,
       2,
       0,
       {kStart},
       true,
       {Going("N", "YES"), "Execution failed for " + kProgram + " rc = 2",
        "Execution of program " + kProgram + ", successful rc= 2"}},
      {"missing program with the check fails",
       "Program=a.exe\r\nCmdLine=/x\r\nCheckReturnCode=Y\r\n",
       kRecorded,
       2,
       0,
       {kStart},
       false,
       {Going("Y", "Y"), "Execution failed for " + kProgram + " rc = 2"}},
      {"missing program without the check goes on",
       "Program=a.exe\r\nCmdLine=/x\r\n",
       kRecorded,
       2,
       0,
       {kStart},
       true,
       {Going("", ""), "Execution failed for " + kProgram + " rc = 2",
        "Execution of program " + kProgram + ", successful rc= 2"}},
      {"an exit code other than 0 fails the check",
       "Program=a.exe\r\nCmdLine=/x\r\nCheckReturnCode=Y\r\n",
       kRecorded,
       0,
       5,
       {kStart, kWait, kClose},
       false,
       {Going("Y", "Y"), Ended(5)}},
      {"without the check an exit code is only logged",
       "Program=a.exe\r\nCmdLine=/x\r\nCheckReturnCode=N\r\n",
       kRecorded,
       0,
       5,
       {kStart, kWait, kClose},
       true,
       {Going("", "N"), Ended(5), kSuccess}},
      {"an empty CmdLine passes no parameters",
       "Program=a.exe\r\nWait=N\r\n",
       kRecorded,
       0,
       0,
       {L"start C:\\Src\\P.RUN\\a.exe||", kClose},
       true,
       {Going("N", ""), kSuccess}},
      {"a lower-case record counts",
       "Program=a.exe\r\nCmdLine=/x\r\n",
       "[P.RUN]\r\nPreInstallProgram=y\r\n",
       0,
       0,
       {kStart, kWait, kClose},
       true,
       {Going("", ""), Ended(0), kSuccess}},
      {"plug-in not in the catalogue",
       "Program=a.exe\r\nCheckReturnCode=Y\r\n",
       "[P.OTHER]\r\nPreInstallProgram=Y\r\n",
       0,
       0,
       {},
       true,
       {}},
      {"no catalogue at all", "Program=a.exe\r\nCheckReturnCode=Y\r\n", "", 0, 0, {}, true, {}},
      {"a record other than Y",
       "Program=a.exe\r\nCheckReturnCode=Y\r\n",
       "[P.RUN]\r\nPreInstallProgram=YES\r\n",
       0,
       0,
       {},
       true,
       {}},
      {"a program that leads out is refused, with the check",
       "Program=..\\..\\evil.exe\r\nCheckReturnCode=Y\r\n",
       kRecorded,
       0,
       0,
       {},
       false,
       {"Plugin P.RUN: ..\\..\\evil.exe leads out of its directory and is ignored"}},
      {"a program that leads out is refused, without the check",
       "Program=\\Windows\\evil.exe\r\n",
       kRecorded,
       0,
       0,
       {},
       true,
       {"Plugin P.RUN: \\Windows\\evil.exe leads out of its directory and is ignored"}},
      {"a pattern is refused",
       "Program=*.exe\r\nCheckReturnCode=Y\r\n",
       kRecorded,
       0,
       0,
       {},
       false,
       {"Plugin P.RUN: *.exe is not a usable file name and is ignored"}},
      {"a section that lost its Program is refused",
       "CmdLine=/x\r\nCheckReturnCode=Y\r\n",
       kRecorded,
       0,
       0,
       {},
       false,
       {"The program section PreInstallProgram in C:\\Src\\P.RUN\\SETUP.INI does not have a required "
        "Program value."}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto plugin = Plugin("[PreInstallProgram]\r\n" + c.section);
    // Catalogue and log are removed so each case starts from nothing, and Messages() sees only its
    // own lines.
    fs::remove(Host(kCatalogue));
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    Record(c.catalogue);
    // Record wrote an empty file; the "no catalogue at all" case needs the file to be absent.
    if (c.catalogue.empty()) fs::remove(Host(kCatalogue));
    // The real platform underneath, so SETUP.INI and the catalogue are read from the test machine.
    ProcessCalls platform(pf::Sys());
    platform.startResult = c.startResult;
    platform.exitCode = c.exitCode;
    {
      pf::PlatformOverride use(platform);
      // The descriptor path gives the directory pre-install programs are resolved against:
      // C:\Src\P.RUN\a.exe.
      EXPECT_EQ(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", L"PreInstallProgram"),
                c.result);
    }
    EXPECT_EQ(platform.calls, c.calls);
    EXPECT_EQ(Messages(), c.messages);
  }
}

// Section names match case-insensitively ("preupgradeprogram"). Pre-install and pre-upgrade
// programs resolve against the descriptor's directory, and post-install, post-upgrade and
// uninstall ones against kPluginDir. Any other section gets no base, leaving "\sub\a.exe".
TEST_F(ProgramRunTest, EachSectionRunsFromItsDirectory) {
  struct Case {
    const wchar_t* section;
    std::wstring program;
  };
  const Case cases[] = {
      {L"PreInstallProgram", L"C:\\Src\\P.RUN\\sub\\a.exe"},
      {L"preupgradeprogram", L"C:\\Src\\P.RUN\\sub\\a.exe"},
      {L"PostInstallProgram", kPluginDir + L"\\sub\\a.exe"},
      {L"PostUpgradeProgram", kPluginDir + L"\\sub\\a.exe"},
      {L"UninstallProgram", kPluginDir + L"\\sub\\a.exe"},
      {L"OtherProgram", L"\\sub\\a.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.section));
    const std::string section = Utf8(c.section);
    // Wait=N, so the record is only a start and a close.
    auto plugin = Plugin("[" + section + "]\r\nProgram=sub\\a.exe\r\nWait=N\r\n");
    Record("[P.RUN]\r\n" + section + "=Y\r\n");
    ProcessCalls platform(pf::Sys());
    {
      pf::PlatformOverride use(platform);
      EXPECT_TRUE(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", c.section));
    }
    // The "||" shows no parameters and an empty directory.
    EXPECT_EQ(platform.calls, (std::vector<std::wstring>{L"start " + c.program + L"||", kClose}));
  }
}

TEST_F(ProgramRunTest, ASectionWithoutProgramIsNeverRecordedSoNothingRuns) {
  auto plugin = Plugin("[PostInstallProgram]\r\nCmdLine=/y\r\nCheckReturnCode=Y\r\n");
  const std::wstring descriptor = SourceDir(kId) + L"\\SETUP.INI";
  // Without a Program value, ReadProgramSection records nothing, so no catalogue file comes into
  // being.
  plugin->ReadProgramSection(descriptor, L"PostInstallProgram", kCatalogue);
  EXPECT_FALSE(Exists(kCatalogue));
  ProcessCalls platform(pf::Sys());
  {
    pf::PlatformOverride use(platform);
    // With nothing recorded, RunProgram starts nothing and still returns true. The only message is
    // the one about the missing Program value.
    EXPECT_TRUE(plugin->RunProgram(kCatalogue, descriptor, L"PostInstallProgram"));
  }
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(Messages(), Lines{"The program section PostInstallProgram in C:\\Src\\P.RUN\\SETUP.INI does not "
                              "have a required Program value."});
}

// --- ExecuteAndWait with recorded process calls ---

TEST_F(ProgramRunTest, ExecuteAndWaitAnswersStartAndWait) {
  // Results seen in the cases: 0 when the program started and its wait ended normally. 3 when it
  // was not started or the command line was refused. 4 when the wait failed.
  struct Case {
    const char* name;
    std::wstring commandLine;
    pf::ErrorCode startResult;
    std::uint32_t waitResult;
    int result;
    std::vector<std::wstring> calls;
    Lines messages;
  };
  // `longest` has kMaxCommandLine characters and is run. `tooLong`, one more, is logged as 1024
  // characters against "longer than 1023", so kMaxCommandLine is 1023.
  const std::wstring longest(zelPlugin::kMaxCommandLine, L'x');
  const std::wstring tooLong = longest + L"x";
  const Case cases[] = {
      {"started and ended",
       L"C:\\u.exe -d",
       0,
       pf::kWaitObject0,
       0,
       {L"create C:\\u.exe -d|C:\\Work", kWait, kClose},
       {"Executing C:\\u.exe -d"}},
      {"not started",
       L"C:\\u.exe -d",
       2,
       pf::kWaitObject0,
       3,
       {L"create C:\\u.exe -d|C:\\Work"},
       {"Executing C:\\u.exe -d", "CreateProcess rc=2\n"}},
      {"wait failed",
       L"C:\\u.exe -d",
       0,
       pf::kWaitFailed,
       4,
       {L"create C:\\u.exe -d|C:\\Work", kWait, kClose},
       {"Executing C:\\u.exe -d", "CMDWITH - wait ended abnormally, rc=-1\n"}},
      {"the longest command line",
       longest,
       0,
       pf::kWaitObject0,
       0,
       {L"create " + longest + L"|C:\\Work", kWait, kClose},
       {"Executing " + Utf8(longest)}},
      {"one character more is refused",
       tooLong,
       0,
       pf::kWaitObject0,
       3,
       {},
       {"Command line of 1024 characters is not executed: it holds a NUL or is longer than 1023: " +
        Utf8(tooLong)}},
      {"a NUL is refused",
       std::wstring(L"C:\\u.exe -d\0 /evil", 18),
       0,
       pf::kWaitObject0,
       3,
       {},
       {"Command line of 18 characters is not executed: it holds a NUL or is longer than 1023: "
        "C:\\u.exe -d\\x00 /evil"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    // Built directly, without an install path; the working directory comes from the call.
    zelPlugin plugin(kId, SourceDir(kId));
    ProcessCalls platform(pf::Sys());
    platform.startResult = c.startResult;
    platform.waitResult = c.waitResult;
    {
      pf::PlatformOverride use(platform);
      // The working directory is passed through as the second field of the create record.
      EXPECT_EQ(plugin.ExecuteAndWait(c.commandLine, L"C:\\Work"), c.result);
    }
    EXPECT_EQ(platform.calls, c.calls);
    EXPECT_EQ(Messages(), c.messages);
  }
}

// An unattended run gives the programs it waits for a time (g_dwProgramTimeLimit): one still
// running then is ended and fails its step, checked or not; one that ends in time is judged as
// always. Without a limit the wait is the platform's endless one.
TEST_F(ProgramRunTest, AProgramThatOutlivesTheTimeLimitIsEndedAndFailsItsStep) {
  // g_dwProgramTimeLimit is in milliseconds and the log gives it in whole seconds: 90000 is shown
  // as 90, and 1000 as 1 in the real-run test.
  const std::string late = "Program " + kProgram + " did not end within 90 seconds";
  const std::wstring kTimedWait = L"wait 77 timed";
  // The code passed to terminateProcess, taken as the tests expect it.
  const std::wstring kTerminate = L"terminate 77 1460";
  const struct {
    const char* name;
    std::string section;
    std::uint32_t limit;
    std::uint32_t waitResult;
    pf::ErrorCode terminateResult;
    std::vector<std::wstring> calls;
    bool result;
    Lines messages;
  } cases[] = {
      {"unchecked and ended",
       "Program=a.exe\r\nCmdLine=/x\r\n",
       90000,
       pf::kWaitTimeout,
       0,
       {kStart, kTimedWait, kTerminate, kClose},
       false,
       {Going("", ""), late + " and was ended; its step fails"}},
      {"checked and not ended",
       "Program=a.exe\r\nCmdLine=/x\r\nCheckReturnCode=Y\r\n",
       90000,
       pf::kWaitTimeout,
       5,
       {kStart, kTimedWait, kTerminate, kClose},
       false,
       {Going("Y", "Y"), late + " and could not be ended, rc= 5; its step fails"}},
      {"ended in time",
       "Program=a.exe\r\nCmdLine=/x\r\n",
       90000,
       pf::kWaitObject0,
       0,
       {kStart, kTimedWait, kClose},
       true,
       {Going("", ""), Ended(0), kSuccess}},
      {"a program not waited for is never ended",
       "Program=a.exe\r\nCmdLine=/x\r\nWait=N\r\n",
       90000,
       pf::kWaitTimeout,
       0,
       {kStart, kClose},
       true,
       {Going("N", ""), kSuccess}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto plugin = Plugin("[PreInstallProgram]\r\n" + c.section);
    fs::remove(Host(kInstallPath + L"\\instlog.txt"));
    Record(kRecorded);
    // A global, set by each case before its run.
    g_dwProgramTimeLimit = c.limit;
    ProcessCalls platform(pf::Sys());
    // kWaitTimeout makes the bounded wait run out, so the program is ended and its step fails even
    // without CheckReturnCode.
    platform.waitResult = c.waitResult;
    // 5 makes ending fail. The step still fails, the rc is logged, and the handle is still closed.
    platform.terminateResult = c.terminateResult;
    {
      pf::PlatformOverride use(platform);
      EXPECT_EQ(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", L"PreInstallProgram"),
                c.result);
    }
    EXPECT_EQ(platform.calls, c.calls);
    EXPECT_EQ(Messages(), c.messages);
  }

  // The same for the programs ExecuteAndWait runs (the Java runtime).
  fs::remove(Host(kInstallPath + L"\\instlog.txt"));
  // ExecuteAndWait follows the same limit: a timed-out wait is ended and returns 4, as a failed
  // wait does, but with the wait's result in its rc.
  zelPlugin plugin(kId, SourceDir(kId));
  ProcessCalls platform(pf::Sys());
  platform.waitResult = pf::kWaitTimeout;
  {
    pf::PlatformOverride use(platform);
    EXPECT_EQ(plugin.ExecuteAndWait(L"C:\\u.exe -d", L"C:\\Work"), 4);
  }
  EXPECT_EQ(platform.calls,
            (std::vector<std::wstring>{L"create C:\\u.exe -d|C:\\Work", kTimedWait, kTerminate, kClose}));
  EXPECT_EQ(Messages(),
            (Lines{"Executing C:\\u.exe -d",
                   "Program C:\\u.exe -d did not end within 90 seconds and was ended; its step fails",
                   "CMDWITH - wait ended abnormally, rc=258\n"}));
}

// --- the stand-in program really run ---

class ProgramRealRunTest : public ProgramRunTest {
protected:
  // The real-run tests need an emulated machine. SetUp copies the built plugprog.exe to
  // setup\pre.exe below the descriptor's directory and to post.exe in kPluginDir, the two places
  // the sections resolve to.
  void SetUp() override {
    ProgramRunTest::SetUp();
    ZEL_NEEDS_EMULATED_MACHINE(kStartsMachinePrograms);
    const fs::path built = fs::path(ZEL_BIN_DIR) / "plugprog.exe";
    // ASSERT in SetUp stops the test before a copy from a missing file.
    ASSERT_TRUE(fs::exists(built)) << built;
    for (const std::wstring& program : {SourceDir(kId) + L"\\setup\\pre.exe", kPluginDir + L"\\post.exe"}) {
      fs::create_directories(Host(program).parent_path());
      fs::copy_file(built, Host(program));
    }
  }
  // The lines of C:\plugprog.log, without their line ends.
  Lines Recorded() const {
    // Splits on CRLF. A last fragment without its CRLF is dropped, so "a\r\nb" gives only "a", and
    // a program cut off mid-line adds no line.
    Lines lines;
    std::string text = ReadBytes(L"C:\\plugprog.log");
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }
};

TEST_F(ProgramRealRunTest, RunProgramWaitsForTheProgramItStarts) {
  auto plugin =
      Plugin("[PreInstallProgram]\r\nProgram=setup\\pre.exe\r\nCmdLine=/sleep=300 \"two words\"\r\n");
  Record("[P.RUN]\r\nPreInstallProgram=Y\r\n");
  // No Wait key, so the tool waits; the 300 ms sleep makes an unwaited run lose the end line.
  EXPECT_TRUE(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", L"PreInstallProgram"));
  // The end line is written after the sleep: it is there only because the tool waited.
  const std::string cmd = "\"C:\\Src\\P.RUN\\setup\\pre.exe\" /sleep=300 \"two words\"";
  // An empty directory in the start means the program runs in the tool's current directory.
  EXPECT_EQ(Recorded(), (Lines{"start dir=" + Utf8(pf::Sys().currentDirectory()) + " cmd=" + cmd,
                               "end exit=0 cmd=" + cmd}));
  EXPECT_TRUE(Logged("Program C:\\Src\\P.RUN\\setup\\pre.exe ended with exit code 0\r\n"));
}

// CheckReturnCode=Y fails the step for any exit code other than 0, whether the program chose it
// (/exit=3) or crashed.
TEST_F(ProgramRealRunTest, AProgramThatEndsBadlyFailsTheCheckedStep) {
  struct Case {
    const char* cmdLine;
    const char* ended;
  };
  const Case cases[] = {
      {"/exit=3", "ended with exit code 3"},
      {"/crash", "ended with exit code 134"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cmdLine);
    auto plugin =
        Plugin(std::string("[PostInstallProgram]\r\nProgram=post.exe\r\nCheckReturnCode=Y\r\nCmdLine=") +
               c.cmdLine + "\r\n");
    Record("[P.RUN]\r\nPostInstallProgram=Y\r\n");
    EXPECT_FALSE(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", L"PostInstallProgram"));
    EXPECT_TRUE(Logged("Program " + Utf8(kPluginDir) + "\\post.exe " + c.ended + "\r\n"));
  }
}

TEST_F(ProgramRealRunTest, AProgramThatNeverEndsIsEndedAtTheTimeLimit) {
  auto plugin = Plugin("[PostInstallProgram]\r\nProgram=post.exe\r\nCmdLine=/sleep=600000\r\n");
  Record("[P.RUN]\r\nPostInstallProgram=Y\r\n");
  // A 1000 ms limit against a 600000 ms sleep forces the program to be ended.
  g_dwProgramTimeLimit = 1000;
  EXPECT_FALSE(plugin->RunProgram(kCatalogue, SourceDir(kId) + L"\\SETUP.INI", L"PostInstallProgram"));
  EXPECT_TRUE(Logged("Program " + Utf8(kPluginDir) +
                     "\\post.exe did not end within 1 seconds and was ended; its step fails\r\n"));
  // Only the start line: the program was ended before it could write its end line.
  ASSERT_EQ(Recorded().size(), 1u) << "the program never came to its end line";
}

TEST_F(ProgramRealRunTest, ExecuteAndWaitRunsInTheWorkingDirectoryAndWaits) {
  zelPlugin plugin(kId, SourceDir(kId));
  const std::wstring commandLine = kPluginDir + L"\\post.exe /sleep=300 -o \"a b\"";
  // The working directory given here is the dir= the program reports.
  EXPECT_EQ(plugin.ExecuteAndWait(commandLine, kInstallPath), 0);
  EXPECT_EQ(Recorded(),
            (Lines{"start dir=C:\\Vantix cmd=" + Utf8(commandLine), "end exit=0 cmd=" + Utf8(commandLine)}));
  // A program that does not exist is not started: the result is 3, and the log line ends in the
  // message's own \n before the log's CRLF.
  EXPECT_EQ(plugin.ExecuteAndWait(L"C:\\missing\\x.exe", kInstallPath), 3);
  EXPECT_TRUE(Logged("CreateProcess rc=3\n\r\n"));
}

// The overload with an exit code out-parameter returns 0 once the program has run and hands out
// its exit code. When nothing starts it returns 3 and sets the code to 0, overwriting the 99.
TEST_F(ProgramRealRunTest, ExecuteAndWaitGivesTheExitCodeOfTheProgram) {
  zelPlugin plugin(kId, SourceDir(kId));
  for (const std::uint32_t expected : {0u, 7u}) {
    std::uint32_t exitCode = 99;
    EXPECT_EQ(plugin.ExecuteAndWait(kPluginDir + L"\\post.exe /exit=" + std::to_wstring(expected),
                                    kInstallPath, exitCode),
              0);
    EXPECT_EQ(exitCode, expected);
  }
  std::uint32_t exitCode = 99;
  EXPECT_EQ(plugin.ExecuteAndWait(L"C:\\missing\\x.exe", kInstallPath, exitCode), 3);
  EXPECT_EQ(exitCode, 0u);
}

} // namespace
} // namespace plugin_test
