// Processes of the POSIX back end. The test binary starts itself as the child: the machine root
// gets C:\Windows\System32\PTEST.EXE, a link to this executable, and the child runs only the test
// ProcessChild.Main, which does what its "--zel-child=" argument asks and reports through the
// registry of the shared machine root.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/ProcessTable.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;
using zel::text::FromUtf8;

// Registry key under the current user where a child writes its reports and the parent reads them
// back, both through the same machine root.
constexpr const wchar_t* kReportKey = L"Software\\ZelTest";
// Starts this test binary as a child through the PTEST.EXE link that SetUp places in System32,
// with the gtest filter limited to ProcessChild.Main; callers append "--zel-child=ACTION [value]".
constexpr const wchar_t* kChild = L"PTEST.EXE --gtest_brief=1 --gtest_filter=ProcessChild.Main";
// Name of the machine lock that the parent and its children contend for in the lock tests.
constexpr const wchar_t* kLockName = L"ZelTestRun";

// Reads the host argument vector from /proc/self/cmdline, where each argument ends with a NUL
// byte; "a\0\0b\0" gives {"a", "", "b"}, and the final NUL ends the loop without adding an empty
// entry because start then equals the size.
std::vector<std::string> OwnArguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    std::size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// ---------------------------------------------------------------------------------------------
// The child side

void Report(const std::wstring& name, const std::wstring& value) {
  // Opens or creates the key, stores one string value as UTF-16LE and closes the key; a failed
  // ASSERT only returns from this helper, so the child goes on without that value.
  pf::RegKey key = 0;
  ASSERT_EQ(pf::Sys().regCreateKey(pf::kHkeyCurrentUser, kReportKey, pf::kKeyAllAccess, key), 0u);
  // The appended L'\0' terminates the stored string; Reported on the parent side cuts the text at
  // the first NUL.
  std::vector<std::uint8_t> data = zel::text::ToUtf16Le(value + L'\0');
  EXPECT_EQ(pf::Sys().regSetValue(key, name, pf::kRegSz, data), 0u);
  EXPECT_EQ(pf::Sys().regCloseKey(key), 0u);
}

// Reports everything the parent checks: the command line the platform sees, its split as Count
// plus Arg0..ArgN-1, whether ZELINPLG_COMMAND_LINE is still set, the machine root, the host
// process id, and the host and Windows working directories.
void ReportItself() {
  const std::wstring line = pf::Sys().commandLine();
  Report(L"CommandLine", line);
  const std::vector<std::wstring> args = pf::CommandLineToArgv(line);
  Report(L"Count", std::to_wstring(args.size()));
  for (std::size_t i = 0; i < args.size(); ++i) Report(L"Arg" + std::to_wstring(i), args[i]);
  // "1" only if ZELINPLG_COMMAND_LINE is still in this process's environment after the platform
  // produced its command line.
  Report(L"Leaked", std::getenv("ZELINPLG_COMMAND_LINE") ? L"1" : L"0");
  const char* root = std::getenv("ZELINPLG_ROOT");
  Report(L"Root", FromUtf8(root ? root : ""));
  Report(L"Pid", std::to_wstring(getpid()));
  Report(L"HostCwd", FromUtf8(fs::current_path().string()));
  Report(L"CurrentDirectory", pf::Sys().currentDirectory());
}

// Runs only inside a child (the argument "--zel-child=ACTION [value]"); skipped otherwise.
TEST(ProcessChild, Main) {
  std::vector<std::string> args = OwnArguments();
  std::string action;
  std::string value;
  // The action is the text after the 12 characters of "--zel-child=", and the value is the next
  // host argument, if any; "--zel-child=exit 7" gives action "exit" and value "7". A later match
  // overrides an earlier one.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with("--zel-child=")) {
      action = args[i].substr(12);
      if (i + 1 < args.size()) value = args[i + 1];
    }
  }
  if (action.empty()) GTEST_SKIP() << "runs only as a child of the process tests";
  int code = 0;
  if (action == "echo") {
    ReportItself();
  } else if (action == "exit") {
    // atoi yields 0 for a missing or non-numeric value, so a bare "exit" ends with code 0.
    code = std::atoi(value.c_str());
  } else if (action == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value.c_str())));
  } else if (action == "try-lock") {
    pf::MachineLock lock = 0;
    // A timeout of 0 makes this a single try; the reported number is the platform's return code,
    // "0" when the lock was acquired.
    Report(L"Lock", std::to_wstring(pf::Sys().acquireMachineLock(kLockName, 0, lock)));
  } else if (action == "hold-lock") {
    // Holds the lock until it is killed, and never lets go of it itself.
    pf::MachineLock lock = 0;
    // The parent waits for this report before it tests the lock, so the report has to be written
    // before the sleep.
    Report(L"Lock", std::to_wstring(pf::Sys().acquireMachineLock(kLockName, 0, lock)));
    std::this_thread::sleep_for(std::chrono::seconds(120));
  }
  // _Exit ends the process at once with the chosen code, skipping gtest's own exit path and any
  // atexit handlers, so the parent sees exactly this code.
  std::_Exit(code);
}

// ---------------------------------------------------------------------------------------------
// The parent side

class ProcessTest : public ::testing::Test {
protected:
  // Each test gets a fresh machine root under /tmp with drive_c\Windows\System32 and drive_c\Work,
  // and PTEST.EXE in System32 links to this binary, so children started through the platform run
  // this same executable.
  void SetUp() override {
    char pattern[] = "/tmp/zel-process-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "drive_c" / "Windows" / "System32");
    fs::create_directories(root_ / "drive_c" / "Work");
    // /proc/self/exe is resolved first so the link names the real binary; a link to /proc/self/exe
    // itself would point at whatever process reads it.
    fs::create_symlink(fs::canonical("/proc/self/exe"),
                       root_ / "drive_c" / "Windows" / "System32" / "PTEST.EXE");
    sys_ = std::make_unique<pf::posix::PosixPlatform>(root_.string());
  }
  // The platform is destroyed before its root directory is removed.
  void TearDown() override {
    sys_.reset();
    fs::remove_all(root_);
  }

  // "<no key>" and "<missing>" stand for an absent key or value, which is how AwaitReport tells
  // that a report has not arrived yet.
  std::wstring Reported(const std::wstring& name) {
    pf::RegKey key = 0;
    if (sys_->regOpenKey(pf::kHkeyCurrentUser, kReportKey, pf::kKeyRead, key) != 0) return L"<no key>";
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    pf::ErrorCode rc = sys_->regQueryValue(key, name, type, data);
    EXPECT_EQ(sys_->regCloseKey(key), 0u);
    if (rc != 0) return L"<missing>";
    std::wstring text = zel::text::FromUtf16Le(data.data(), data.size());
    return text.substr(0, text.find(L'\0'));
  }
  std::vector<std::wstring> ReportedArgs() {
    std::vector<std::wstring> args;
    int count = zel::text::ToInt(Reported(L"Count"));
    for (int i = 0; i < count; ++i) args.push_back(Reported(L"Arg" + std::to_wstring(i)));
    return args;
  }
  // Starts, waits without a limit and closes; returns the exit code.
  std::uint32_t Run(const std::wstring& line, const std::wstring& dir = L"") {
    pf::ProcessHandle h = pf::kInvalidProcess;
    EXPECT_EQ(sys_->createProcess(line, dir, h), 0u) << zel::text::ToUtf8(line);
    EXPECT_EQ(sys_->waitForProcess(h, pf::kInfinite), pf::kWaitObject0);
    // 12345 stays in code only if processExitCode fails, which makes that failure show up in the
    // result.
    std::uint32_t code = 12345;
    EXPECT_EQ(sys_->processExitCode(h, code), 0u);
    sys_->closeProcess(h);
    return code;
  }
  // Writes the bytes first and sets the permissions afterwards, so files without execute
  // permission can be created for the start-failure cases.
  void WriteFile(const fs::path& p, const std::string& bytes, fs::perms perms) {
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, perms);
  }

  fs::path root_;
  std::unique_ptr<pf::posix::PosixPlatform> sys_;
};

TEST_F(ProcessTest, ChildWritesTheRegistryAndSeesItsExactCommandLine) {
  // Exercises Windows quoting: a quoted pair of words, a trailing backslash outside quotes, an
  // escaped quote inside quotes, doubled backslashes before a quote, a tab as separator, and a
  // final empty quoted argument.
  const std::wstring line =
      std::wstring(kChild) + L" --zel-child=echo \"two words\" C:\\dir\\ \"q\\\"uote\" a\\\\\"b c\"\t\"\"";
  EXPECT_EQ(Run(line), 0u);
  // The child gets back the exact string it was started with, not a requoted form of its host
  // arguments.
  EXPECT_EQ(Reported(L"CommandLine"), line);
  std::vector<std::wstring> args = pf::CommandLineToArgv(line);
  EXPECT_EQ(ReportedArgs(), args);
  EXPECT_EQ(args.back(), L"");
  EXPECT_EQ(Reported(L"Leaked"), L"0"); // read once, then gone for the child's own children
  EXPECT_EQ(Reported(L"Root"), FromUtf8(root_.string()));
}

TEST_F(ProcessTest, ShellExecuteSearchesBareNamesAndPassesTheParameters) {
  // With PTEST.EXE moved out of System32 into C:\Windows and the name given in lower case, the
  // search has to look in another directory and ignore case.
  fs::rename(root_ / "drive_c" / "Windows" / "System32" / "PTEST.EXE",
             root_ / "drive_c" / "Windows" / "PTEST.EXE");
  pf::ProcessHandle h = pf::kInvalidProcess;
  ASSERT_EQ(sys_->shellExecute(
                L"ptest.exe",
                L" --gtest_brief=1 --gtest_filter=ProcessChild.Main --zel-child=echo /S \"C:\\a b\\f.reg\"",
                L"", h),
            0u);
  EXPECT_EQ(sys_->waitForProcess(h, pf::kInfinite), pf::kWaitObject0);
  sys_->closeProcess(h);
  std::vector<std::wstring> args = ReportedArgs();
  ASSERT_EQ(args.size(), 6u);
  // Argument 0 is the full path found by the search; arguments 1 to 3 are the gtest and
  // --zel-child arguments, and the last two are the parameters split with their quotes removed.
  EXPECT_TRUE(zel::text::EqualsNoCase(args[0], L"C:\\Windows\\PTEST.EXE")) << zel::text::ToUtf8(args[0]);
  EXPECT_EQ(std::vector<std::wstring>(args.begin() + 4, args.end()),
            (std::vector<std::wstring>{L"/S", L"C:\\a b\\f.reg"}));
}

TEST_F(ProcessTest, BareNameWithoutExtensionGetsExe) {
  // "ptest" has no extension and no directory; it is found only if ".exe" is added and System32 is
  // searched.
  EXPECT_EQ(Run(L"ptest --gtest_brief=1 --gtest_filter=ProcessChild.Main --zel-child=exit 0"), 0u);
}

TEST_F(ProcessTest, StartFailuresMapToWindowsCodes) {
  const fs::path c = root_ / "drive_c";
  // data.exe is executable but is plain text rather than a program, while locked.exe is a script
  // without execute permission.
  WriteFile(c / "Work" / "data.exe", "just text\n", fs::perms::owner_all);
  WriteFile(c / "Work" / "locked.exe", "#!/bin/sh\n", fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const wchar_t* line;
    const wchar_t* dir;
    pf::ErrorCode code;
  };
  // The cases cover, in order: a missing file, a missing directory in the path, a file without
  // execute permission, a directory, a non-program file, an unknown bare name, an empty line and a
  // missing working directory.
  const Case cases[] = {
      {L"C:\\Work\\missing.exe", L"", 2},
      {L"C:\\NoDir\\prog.exe /x", L"", 3},
      {L"C:\\Work\\locked.exe", L"", 5},
      {L"C:\\Work", L"", 5},
      {L"C:\\Work\\data.exe", L"", 193},
      {L"NOSUCH.EXE", L"", 2},
      {L"", L"", 2},
      {L"PTEST.EXE", L"C:\\NoDir", 267},
  };
  for (const Case& k : cases) {
    // h starts at 7 so the check below shows that a failed start resets the handle to
    // kInvalidProcess.
    pf::ProcessHandle h = 7;
    EXPECT_EQ(sys_->createProcess(k.line, k.dir, h), k.code) << zel::text::ToUtf8(k.line);
    EXPECT_EQ(h, pf::kInvalidProcess);
  }
  pf::ProcessHandle h = 7;
  EXPECT_EQ(sys_->shellExecute(L"C:\\Work\\missing.exe", L"", L"", h), 2u);
}

TEST_F(ProcessTest, WorkingDirectoryIsTheHostDirectoryOfTheWindowsOne) {
  // The lower-case Windows path has to be resolved to the host directory drive_c/Work, which the
  // child then has as its host working directory.
  EXPECT_EQ(Run(std::wstring(kChild) + L" --zel-child=echo", L"c:\\work"), 0u);
  EXPECT_EQ(Reported(L"HostCwd"), FromUtf8((root_ / "drive_c" / "Work").string()));
  EXPECT_TRUE(zel::text::EqualsNoCase(Reported(L"CurrentDirectory"), L"C:\\Work"));
}

TEST_F(ProcessTest, WaitExitCodeAndClose) {
  EXPECT_EQ(Run(std::wstring(kChild) + L" --zel-child=exit 7"), 7u);

  pf::ProcessHandle h = pf::kInvalidProcess;
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=sleep 400", L"", h), 0u);
  // A timeout of 0 only polls, and 20 ms is far shorter than the child's 400 ms sleep, so both
  // calls must time out.
  EXPECT_EQ(sys_->waitForProcess(h, 0), pf::kWaitTimeout);
  EXPECT_EQ(sys_->waitForProcess(h, 20), pf::kWaitTimeout);
  std::uint32_t code = 0;
  EXPECT_EQ(sys_->processExitCode(h, code), 0u);
  EXPECT_EQ(code, 259u); // still active
  // The 60 s limit only guards against a hang; the child ends after about 400 ms.
  EXPECT_EQ(sys_->waitForProcess(h, 60000), pf::kWaitObject0);
  EXPECT_EQ(sys_->processExitCode(h, code), 0u);
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(sys_->waitForProcess(h, 0), pf::kWaitObject0); // an ended process stays signalled
  sys_->closeProcess(h);
  EXPECT_EQ(sys_->processExitCode(h, code), 6u); // the handle is gone
  EXPECT_EQ(sys_->waitForProcess(h, 0), pf::kWaitFailed);
  sys_->closeProcess(h);
}

// A program the tool waits for too long is ended; what it reports afterwards is the code it was
// ended with, and ending one that has ended already changes nothing.
TEST_F(ProcessTest, TerminateEndsARunningChildWithTheGivenCode) {
  pf::ProcessHandle h = pf::kInvalidProcess;
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=sleep 60000", L"", h), 0u);
  EXPECT_EQ(sys_->waitForProcess(h, 20), pf::kWaitTimeout);
  // The child is still asleep, so terminating it succeeds and 1460 becomes the code it reports.
  EXPECT_EQ(sys_->terminateProcess(h, 1460), 0u);
  EXPECT_EQ(sys_->waitForProcess(h, 10000), pf::kWaitObject0);
  std::uint32_t code = 0;
  EXPECT_EQ(sys_->processExitCode(h, code), 0u);
  EXPECT_EQ(code, 1460u);
  sys_->closeProcess(h);

  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=exit 3", L"", h), 0u);
  EXPECT_EQ(sys_->waitForProcess(h, 60000), pf::kWaitObject0);
  // The process has already ended, so terminate still returns 0 but leaves the exit code at 3.
  EXPECT_EQ(sys_->terminateProcess(h, 1460), 0u);
  EXPECT_EQ(sys_->processExitCode(h, code), 0u);
  EXPECT_EQ(code, 3u) << "an ended program keeps its own exit code";
  sys_->closeProcess(h);
  // Once the handle is closed, terminate fails with the same code that processExitCode returns for
  // a closed handle.
  EXPECT_EQ(sys_->terminateProcess(h, 1), 6u);
}

// Polls the child's report `name` until it is there; "" when it never came.
std::wstring AwaitReport(const std::function<std::wstring()>& read) {
  // Tries 600 times, 50 ms apart (about 30 s), before giving up with an empty string.
  for (int i = 0; i < 600; ++i) {
    const std::wstring value = read();
    if (value != L"<no key>" && value != L"<missing>") return value;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// The machine lock keeps out every other process while its holder runs, and is free again once the
// holder is gone, even when it was killed without letting go.
TEST_F(ProcessTest, MachineLockIsHeldUntilItsHolderEndsHoweverItEnds) {
  pf::ProcessHandle holder = pf::kInvalidProcess;
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=hold-lock", L"", holder), 0u);
  // The child reports only after its try, so reading "0" here proves the child holds the lock
  // before the parent tries for it.
  ASSERT_EQ(AwaitReport([&] { return Reported(L"Lock"); }), L"0");
  pf::MachineLock lock = 0;
  EXPECT_EQ(sys_->acquireMachineLock(kLockName, 0, lock), pf::err::kWaitTimeout);
  // Neither an immediate try nor a 50 ms wait gets the lock, and each failed try leaves lock at 0.
  EXPECT_EQ(sys_->acquireMachineLock(kLockName, 50, lock), pf::err::kWaitTimeout);
  EXPECT_EQ(lock, 0u);
  EXPECT_EQ(sys_->acquireMachineLock(L"AnotherLock", 0, lock), 0u) << "locks of other names are apart";
  sys_->releaseMachineLock(lock);

  // Killing the holder must free the lock without it ever releasing; the 30 s wait leaves time for
  // the kill to take effect.
  ASSERT_EQ(sys_->terminateProcess(holder, 1), 0u);
  EXPECT_EQ(sys_->acquireMachineLock(kLockName, 30000, lock), 0u);
  EXPECT_NE(lock, 0u);
  sys_->closeProcess(holder);

  // Held here now: another process finds it taken, and free once it is released.
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=try-lock", L"", holder), 0u);
  EXPECT_EQ(sys_->waitForProcess(holder, 60000), pf::kWaitObject0);
  sys_->closeProcess(holder);
  // The holder's earlier "0" is still stored, so "258" shows that the try-lock child overwrote it
  // after finding the lock taken.
  EXPECT_EQ(Reported(L"Lock"), L"258");
  sys_->releaseMachineLock(lock);
  EXPECT_EQ(Run(std::wstring(kChild) + L" --zel-child=try-lock"), 0u);
  EXPECT_EQ(Reported(L"Lock"), L"0");
}

// A program started while the lock is held (and still running after the holder let go) does not
// keep it.
TEST_F(ProcessTest, AProgramTheHolderStartsDoesNotHoldTheLock) {
  pf::MachineLock lock = 0;
  ASSERT_EQ(sys_->acquireMachineLock(kLockName, 0, lock), 0u);
  pf::ProcessHandle child = pf::kInvalidProcess;
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=sleep 60000", L"", child), 0u);
  // The lock is released while the child started under it is still running; the immediate
  // re-acquire below succeeds only if the child does not hold it.
  sys_->releaseMachineLock(lock);
  EXPECT_EQ(sys_->acquireMachineLock(kLockName, 0, lock), 0u);
  sys_->releaseMachineLock(lock);
  EXPECT_EQ(sys_->terminateProcess(child, 1), 0u);
  sys_->closeProcess(child);
}

TEST_F(ProcessTest, MachineLockNamesAreOneName) {
  // An empty name, "." and "..", and names containing either kind of slash are all rejected; lock
  // starts at 7 to show that a rejection resets it to 0.
  for (const wchar_t* name : {L"", L".", L"..", L"a\\b", L"a/b"}) {
    pf::MachineLock lock = 7;
    EXPECT_EQ(sys_->acquireMachineLock(name, 0, lock), pf::err::kInvalidName) << zel::text::ToUtf8(name);
    EXPECT_EQ(lock, 0u);
  }
}

// A thread blocked in a wait leaves the table to the others: they still query the child.
TEST(ProcessTable, AWaitDoesNotHoldUpOtherCalls) {
  pf::posix::ProcessTable table;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The forked child blocks in pause until the SIGKILL below ends it.
  if (pid == 0) {
    ::pause();
    ::_exit(0);
  }
  const pf::ProcessHandle h = table.Add(pid);
  // The waiter blocks with no limit until the child dies, and the query is started while that wait
  // is in progress.
  std::thread waiter([&] { EXPECT_EQ(table.Wait(h, pf::kInfinite), pf::kWaitObject0); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50)); // lets the waiter block first
  auto query = std::async(std::launch::async, [&] {
    std::uint32_t code = 0;
    EXPECT_EQ(table.ExitCode(h, code), 0u);
    return code;
  });
  // Generous: only a query stuck behind the wait misses it.
  const bool answered = query.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  ::kill(pid, SIGKILL);
  waiter.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(query.get(), 259u);
  std::uint32_t code = 0;
  EXPECT_EQ(table.ExitCode(h, code), 0u);
  // A child ended by a signal reports 128 plus the signal number, which is 137 for SIGKILL.
  EXPECT_EQ(code, 128u + SIGKILL);
}

// Polls for up to 1000 × 10 ms (10 s); a zombie keeps its /proc entry, so the entry disappears
// only once the child has been reaped.
bool Gone(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    if (!fs::exists("/proc/" + std::to_string(pid))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A child whose handle is closed without a wait is reaped all the same: no zombie stays.
TEST_F(ProcessTest, ClosedChildrenLeaveNoZombie) {
  pf::ProcessHandle h = pf::kInvalidProcess;
  ASSERT_EQ(sys_->createProcess(std::wstring(kChild) + L" --zel-child=echo", L"", h), 0u);
  pid_t pid = 0;
  // The test waits for the Pid report rather than on the handle, so the handle is closed without
  // any wait while the child is still running or already a zombie.
  for (int i = 0; i < 600 && pid == 0; ++i) { // the child reports its id, then exits
    pid = zel::text::ToInt(Reported(L"Pid"));
    if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  sys_->closeProcess(h);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(Gone(pid));
}

// A child started by other means may inherit a command line meant for its parent; it uses it
// only when it agrees with its real arguments.
TEST_F(ProcessTest, InheritedCommandLineOfAnotherProcessIsIgnored) {
  const std::string self = fs::canonical("/proc/self/exe").string();
  // std::system starts the binary through the shell rather than createProcess, with an environment
  // that carries a command line meant for another program, so the child must fall back to its real
  // arguments.
  const std::string command = "ZELINPLG_ROOT='" + root_.string() +
                              "' ZELINPLG_COMMAND_LINE='other.exe /meant-for-someone-else' '" + self +
                              "' --gtest_filter=ProcessChild.Main --zel-child=echo 'a b' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::wstring> args = ReportedArgs();
  // Four entries: the binary path plus the three arguments; there is no --gtest_brief here.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(std::vector<std::wstring>(args.begin() + 1, args.end()),
            (std::vector<std::wstring>{L"--gtest_filter=ProcessChild.Main", L"--zel-child=echo", L"a b"}));
  EXPECT_EQ(Reported(L"Leaked"), L"0");
}

TEST(ProcessArguments, RebuildTheCommandLineWithWindowsQuoting) {
  char program[] = "/opt/bin/zelinplg";
  char a1[] = "/SRCDIR=C:\\my plugins\\";
  char a2[] = "/INSTALL";
  char* argv[] = {program, a1, a2, nullptr};
  // SetProcessArguments stores the host argv that a PosixPlatform created afterwards turns into
  // its command line; it is cleared again once the platform has been destroyed.
  pf::posix::PosixPlatform::SetProcessArguments(3, argv);
  char pattern[] = "/tmp/zel-cmdline-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::wstring line;
  {
    // Scoped so the platform is destroyed before its root directory is removed.
    pf::posix::PosixPlatform sys(pattern);
    line = sys.commandLine();
  }
  pf::posix::PosixPlatform::SetProcessArguments(0, nullptr);
  fs::remove_all(pattern);
  std::vector<std::wstring> split = pf::CommandLineToArgv(line);
  ASSERT_EQ(split.size(), 3u) << zel::text::ToUtf8(line);
  EXPECT_EQ(split[1], L"/SRCDIR=C:\\my plugins\\");
  EXPECT_EQ(split[2], L"/INSTALL");
  // The trailing backslash is doubled before the closing quote, so splitting the line gives back
  // the single backslash of the original argument.
  EXPECT_TRUE(line.ends_with(L" \"/SRCDIR=C:\\my plugins\\\\\" /INSTALL")) << zel::text::ToUtf8(line);
}

} // namespace
