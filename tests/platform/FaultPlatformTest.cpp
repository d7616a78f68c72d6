/*
 * Checks FaultPlatform, a layer that fails chosen calls before they reach an inner platform and
 * counts or records the calls it sees. The inner platform here is RecordingPlatform, which answers
 * with success and fixed outputs and counts by name each call that reaches it, so a test can tell
 * a failed call from one that passed through. A rule names a call, a wildcard pattern matched
 * case-insensitively against that call's argument, which matching call to fail (0 for every one),
 * and the error. The fixture builds a fresh pair for each test, so rules, counts and recordings
 * never carry over.
 */
#include "platform/FaultPlatform.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>

namespace zel::platform {
namespace {

// A file that takes every write and reads as empty.
class NullFile : public OpenFile {
public:
  // Each member answers 0 and each read clears its output, so any error a test sees on a file
  // opened through the fault layer came from a rule.
  ErrorCode Write(const void*, std::size_t) override { return 0; }
  ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) override {
    out.clear();
    return 0;
  }
  ErrorCode SeekToEnd() override { return 0; }
  ErrorCode ReadLast(std::size_t, std::vector<std::uint8_t>& out) override {
    out.clear();
    return 0;
  }
};

class EmptySearch : public FileSearch {
public:
  // The search has no further entries, so findFirst's own entry is the only one it gives.
  ErrorCode Next(FindData&) override { return err::kNoMoreFiles; }
};

// An inner platform that answers every path call with success and records which calls reached it.
class RecordingPlatform : public ProxyPlatform {
public:
  // The proxy's inner platform is this object itself; the calls the tests make answer from the
  // overrides below.
  RecordingPlatform() : ProxyPlatform(static_cast<Platform&>(*this)) {}
  // Counts of the calls that reached this platform, by call name; transaction ends are counted
  // apart by commit or rollback.
  std::map<std::wstring, int> reached;

  // Answers with a search that has nothing more and a first entry named "found", so a test can see
  // whether findFirst passed through.
  ErrorCode findFirst(const std::wstring&, std::unique_ptr<FileSearch>& search, FindData& first) override {
    ++reached[L"findFirst"];
    search = std::make_unique<EmptySearch>();
    first.fileName = L"found";
    return 0;
  }
  ErrorCode copyFile(const std::wstring&, const std::wstring&, bool) override { return Hit(L"copyFile"); }
  ErrorCode deleteFile(const std::wstring&) override { return Hit(L"deleteFile"); }
  ErrorCode createDirectory(const std::wstring&) override { return Hit(L"createDirectory"); }
  ErrorCode getFileAttributes(const std::wstring&, std::uint32_t& a) override {
    a = kAttrArchive;
    return Hit(L"getFileAttributes");
  }
  ErrorCode getDiskFreeSpace(const std::wstring&, std::uint64_t& free) override {
    // 5,000,000 is what FixedFreeSpaceAndPassThrough expects once no fixed free space is set in
    // the fault layer.
    free = 5'000'000;
    return Hit(L"getDiskFreeSpace");
  }
  ErrorCode createProcess(const std::wstring&, const std::wstring&, ProcessHandle& p) override {
    // The fixed handles, 42 here and 7 for a library, let a test tell a passed-through call's
    // output from what a failed call writes.
    p = 42;
    return Hit(L"createProcess");
  }
  ErrorCode loadLibrary(const std::wstring&, LibraryHandle& l) override {
    l = 7;
    return Hit(L"loadLibrary");
  }
  // 850 differs from 1252, so a test that sees it knows the call came through.
  std::uint32_t ansiCodePage() override {
    ++reached[L"ansiCodePage"];
    return 850;
  }
  ErrorCode openFile(const std::wstring&, FileMode, std::unique_ptr<OpenFile>& file) override {
    file = std::make_unique<NullFile>();
    return Hit(L"openFile");
  }
  std::uint32_t getProfileString(const wchar_t*, const wchar_t*, const wchar_t*, wchar_t* buffer,
                                 std::uint32_t, const std::wstring&, ErrorCode* lastError) override {
    ++reached[L"getProfileString"];
    // Copies five characters and the terminator into the caller's buffer and returns 5, the length
    // without the terminator.
    std::wcscpy(buffer, L"inner");
    if (lastError) *lastError = 0;
    return 5;
  }
  bool writeProfileString(const wchar_t*, const wchar_t*, const wchar_t*, const std::wstring&,
                          ErrorCode* lastError) override {
    ++reached[L"writeProfileString"];
    if (lastError) *lastError = 0;
    return true;
  }
  ErrorCode regCreateKey(RegKey, const std::wstring&, std::uint32_t, RegKey& key, bool*) override {
    // Each open or create gets the next key number from 100 on, so no two keys share a handle
    // within one test.
    key = nextKey++;
    return Hit(L"regCreateKey");
  }
  ErrorCode regOpenKey(RegKey, const std::wstring&, std::uint32_t, RegKey& key) override {
    key = nextKey++;
    return Hit(L"regOpenKey");
  }
  ErrorCode regCloseKey(RegKey) override { return 0; }
  ErrorCode regQueryValue(RegKey, const std::wstring&, std::uint32_t&, std::vector<std::uint8_t>&) override {
    return Hit(L"regQueryValue");
  }
  ErrorCode regSetValue(RegKey, const std::wstring&, std::uint32_t,
                        const std::vector<std::uint8_t>&) override {
    return Hit(L"regSetValue");
  }
  ErrorCode regEnumKey(RegKey, std::uint32_t, std::wstring&) override { return Hit(L"regEnumKey"); }
  ErrorCode regDeleteTree(RegKey, const std::wstring&) override { return Hit(L"regDeleteTree"); }
  ErrorCode regDeleteValue(RegKey, const std::wstring&) override { return Hit(L"regDeleteValue"); }
  ErrorCode regBeginTransaction() override { return Hit(L"regBeginTransaction"); }
  ErrorCode regEndTransaction(bool commit) override {
    return Hit(commit ? L"regEndTransaction commit" : L"regEndTransaction rollback");
  }
  std::uint32_t waitForProcess(ProcessHandle, std::uint32_t) override {
    ++reached[L"waitForProcess"];
    return kWaitObject0;
  }
  ErrorCode processExitCode(ProcessHandle, std::uint32_t& code) override {
    code = 0;
    return Hit(L"processExitCode");
  }
  ErrorCode shellExecute(const std::wstring&, const std::wstring&, const std::wstring&,
                         ProcessHandle& p) override {
    p = 43;
    return Hit(L"shellExecute");
  }
  void closeProcess(ProcessHandle) override {}
  ErrorCode terminateProcess(ProcessHandle, std::uint32_t) override { return Hit(L"terminateProcess"); }
  ErrorCode acquireMachineLock(const std::wstring&, std::uint32_t, MachineLock& lock) override {
    lock = 9;
    return Hit(L"acquireMachineLock");
  }
  void releaseMachineLock(MachineLock) override { ++reached[L"releaseMachineLock"]; }
  // A non-null pointer, so a passed-through lookup can be told from a failed one, which gives
  // null.
  void* getProcAddress(LibraryHandle, const char*) override {
    ++reached[L"getProcAddress"];
    return this;
  }
  void freeLibrary(LibraryHandle) override {}
  RegKey nextKey = 100;

private:
  // Counts the call by name and answers success.
  ErrorCode Hit(const wchar_t* name) {
    ++reached[name];
    return 0;
  }
};

class FaultPlatformTest : public ::testing::Test {
protected:
  RecordingPlatform inner_;
  FaultPlatform faults_{inner_};
};

// Only the second call whose source matches the pattern fails. The D: call does not match and does
// not advance the count, and the upper-case third call is the second match, so the match ignores
// case.
TEST_F(FaultPlatformTest, FailsOnlyTheNthMatchingCall) {
  const std::size_t rule = faults_.AddRule({L"copyFile", L"c:\\program files\\*", 2, err::kDiskFull});
  EXPECT_EQ(faults_.copyFile(L"C:\\Program Files\\Vantix\\a.dll", L"x", false), 0u);
  EXPECT_EQ(faults_.copyFile(L"D:\\other\\b.dll", L"x", false), 0u); // pattern does not match
  EXPECT_EQ(faults_.copyFile(L"C:\\PROGRAM FILES\\Vantix\\c.dll", L"x", false), err::kDiskFull);
  EXPECT_EQ(faults_.copyFile(L"C:\\Program Files\\Vantix\\d.dll", L"x", false), 0u);
  // MatchedCalls counts every match, failed or not (three), while Calls counts every copyFile the
  // layer saw (four).
  EXPECT_EQ(faults_.MatchedCalls(rule), 3u);
  EXPECT_EQ(faults_.Calls(L"copyFile"), 4u);
  EXPECT_EQ(inner_.reached[L"copyFile"], 3); // the failed call never reached the inner platform
}

TEST_F(FaultPlatformTest, EveryCallRuleAndAnyOperation) {
  // A call name of "*" and a count of 0 make the rule fail every call, of any name, whose path
  // matches.
  faults_.AddRule({L"*", L"*\\locked\\*", 0, err::kAccessDenied});
  EXPECT_EQ(faults_.deleteFile(L"C:\\locked\\a"), 5u);
  EXPECT_EQ(faults_.createDirectory(L"C:\\locked\\b"), 5u);
  EXPECT_EQ(faults_.deleteFile(L"C:\\locked\\c"), 5u);
  std::uint32_t attributes = 0;
  EXPECT_EQ(faults_.getFileAttributes(L"C:\\locked\\d", attributes), 5u);
  // A failed getFileAttributes writes kInvalidAttributes over the caller's 0, as the call does
  // when it fails on Windows.
  EXPECT_EQ(attributes, kInvalidAttributes);
  // This path lies outside the locked folder, so it is the one deleteFile that reaches the inner
  // platform, hence the count of 1.
  EXPECT_EQ(faults_.deleteFile(L"C:\\open\\a"), 0u);
  EXPECT_EQ(inner_.reached[L"deleteFile"], 1);
  EXPECT_EQ(inner_.reached[L"createDirectory"], 0);
}

TEST_F(FaultPlatformTest, FirstDueRuleWinsAndAllCount) {
  // Both rules match SETUP.INI, and the first one added decides its error (3); the second still
  // counts that match, so it has two, though it failed only a.txt.
  const std::size_t first = faults_.AddRule({L"findFirst", L"*.ini", 0, err::kPathNotFound});
  const std::size_t second = faults_.AddRule({L"findFirst", L"*", 0, err::kFileNotFound});
  std::unique_ptr<FileSearch> search;
  FindData data;
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\SETUP.INI", search, data), 3u);
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\a.txt", search, data), 2u);
  EXPECT_EQ(faults_.MatchedCalls(first), 1u);
  EXPECT_EQ(faults_.MatchedCalls(second), 2u);
  // With the rules gone the same call reaches the inner platform and gets its "found" entry.
  faults_.ClearRules();
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\SETUP.INI", search, data), 0u);
  EXPECT_EQ(data.fileName, L"found");
}

TEST_F(FaultPlatformTest, ProcessesAndLibrariesFailWithTheirInvalidHandles) {
  // A createProcess pattern is matched against the whole command line, so *REGEDIT.EXE* finds
  // regedit.exe followed by its arguments.
  faults_.AddRule({L"createProcess", L"*REGEDIT.EXE*", 0, err::kFileNotFound});
  // A count of 1 fails only the first matching load; the second load, the same name in other case,
  // passes.
  faults_.AddRule({L"loadLibrary", L"*zelunpla.dll", 1, err::kModNotFound});
  ProcessHandle process = 0;
  EXPECT_EQ(faults_.createProcess(L"C:\\Windows\\regedit.exe /S \"a b.reg\"", L"", process), 2u);
  // A failed createProcess writes kInvalidProcess over the caller's handle rather than leaving it.
  EXPECT_EQ(process, kInvalidProcess);
  EXPECT_EQ(faults_.createProcess(L"C:\\tool.exe", L"", process), 0u);
  EXPECT_EQ(process, 42u);
  LibraryHandle library = 1;
  EXPECT_EQ(faults_.loadLibrary(L"C:\\Windows\\System32\\ZELUNPLA.DLL", library), 126u);
  // A failed loadLibrary writes 0 over the caller's 1.
  EXPECT_EQ(library, 0u);
  EXPECT_EQ(faults_.loadLibrary(L"C:\\Windows\\System32\\zelunpla.dll", library), 0u);
  EXPECT_EQ(library, 7u);
}

TEST_F(FaultPlatformTest, FixedFreeSpaceAndPassThrough) {
  std::uint64_t free = 0;
  // A fixed free space is answered by the fault layer alone, so the inner platform's count stays
  // 0; nullopt turns it off again.
  faults_.SetFreeSpace(1000);
  EXPECT_EQ(faults_.getDiskFreeSpace(L"C:\\Program Files", free), 0u);
  EXPECT_EQ(free, 1000u);
  EXPECT_EQ(inner_.reached[L"getDiskFreeSpace"], 0);
  faults_.SetFreeSpace(std::nullopt);
  EXPECT_EQ(faults_.getDiskFreeSpace(L"C:\\Program Files", free), 0u);
  EXPECT_EQ(free, 5'000'000u);
  // Calls without a path are not counted and always pass through.
  faults_.AddRule({L"*", L"*", 0, err::kAccessDenied});
  // 850 comes from the inner platform, though the rule matches every name and path.
  EXPECT_EQ(faults_.ansiCodePage(), 850u);
}

// What a rule's pattern is matched against, call by call: the counting mode records it.
TEST_F(FaultPlatformTest, EachCallIsMatchedByItsArgument) {
  // Recording keeps, in order, each call's name and the argument its rules are matched against;
  // Recorded() reads them back.
  faults_.SetRecording(true);
  RegKey vantix = 0, plugins = 0;
  // Registry calls are matched against a full key path made of the root's short name (HKLM, HKCU)
  // and the key's path, so the layer keeps the path of each key it hands out.
  ASSERT_EQ(faults_.regCreateKey(kHkeyLocalMachine, L"Software\\Norvik\\Vantix", kKeyAllAccess, vantix), 0u);
  // The subkey's leading and trailing backslashes are dropped when it is joined to its parent's
  // path, as the expected regOpenKey entry shows.
  ASSERT_EQ(faults_.regOpenKey(vantix, L"\\Plugins\\", kKeyRead, plugins), 0u);
  std::uint32_t type = 0, code = 0;
  std::vector<std::uint8_t> data;
  std::wstring name;
  wchar_t buffer[16];
  std::unique_ptr<OpenFile> file;
  std::unique_ptr<FileSearch> search;
  FindData found;
  ProcessHandle process = 0;
  LibraryHandle library = 0;
  ASSERT_EQ(faults_.regQueryValue(plugins, L"Installed", type, data), 0u);
  // An empty value name keeps the trailing backslash, which sets the default value apart from the
  // key's own path.
  ASSERT_EQ(faults_.regSetValue(vantix, L"", kRegSz, data), 0u);
  // regEnumKey is matched against the key's path, not the index or the name it gives back.
  ASSERT_EQ(faults_.regEnumKey(plugins, 0, name), 0u);
  ASSERT_EQ(faults_.regDeleteTree(plugins, L"NORVIK.LEDGER"), 0u);
  ASSERT_EQ(faults_.regDeleteValue(kHkeyCurrentUser, L"NLS"), 0u);
  // The close leaves no entry in the list below, and afterwards the layer no longer knows the
  // handle.
  ASSERT_EQ(faults_.regCloseKey(plugins), 0u);
  ASSERT_EQ(faults_.regQueryValue(plugins, L"Installed", type, data), 0u); // closed: no longer known
  // Profile calls are matched against the file name, not the section or the key.
  faults_.getProfileString(L"S", L"K", L"", buffer, 16, L"C:\\Vantix\\Plugin.ini", nullptr);
  faults_.writeProfileString(L"S", L"K", L"V", L"C:\\Vantix\\Plugin.ini", nullptr);
  // The file that is handed back is wrapped, so its seek, write and read are recorded as fileSeek,
  // fileWrite and fileRead under the path it was opened with.
  ASSERT_EQ(faults_.openFile(L"C:\\Vantix\\instlog.txt", FileMode::kUpdate, file), 0u);
  ASSERT_EQ(file->SeekToEnd(), 0u);
  ASSERT_EQ(file->Write("x", 1), 0u);
  ASSERT_EQ(file->ReadLast(1, data), 0u);
  ASSERT_EQ(faults_.findFirst(L"D:\\Src\\*", search, found), 0u);
  // shellExecute is matched against the file alone, while the process calls below are matched
  // against the file and parameters joined by a blank, the command kept for the handle it
  // returned.
  ASSERT_EQ(faults_.shellExecute(L"REGEDIT.EXE", L"/S a.reg", L"C:\\", process), 0u);
  EXPECT_EQ(faults_.waitForProcess(process, kInfinite), kWaitObject0);
  ASSERT_EQ(faults_.processExitCode(process, code), 0u);
  ASSERT_EQ(faults_.terminateProcess(process, 1), 0u);
  MachineLock lock = 0;
  ASSERT_EQ(faults_.acquireMachineLock(L"ZelinplgRun", 0, lock), 0u);
  // The release leaves no entry in the list below.
  faults_.releaseMachineLock(lock);
  ASSERT_EQ(faults_.loadLibrary(L"C:\\Windows\\System32\\zelunpla.dll", library), 0u);
  // getProcAddress is matched against the library's path, a '!', and the symbol name.
  EXPECT_NE(faults_.getProcAddress(library, "DspSharehostSignon"), nullptr);

  const std::vector<FaultPlatform::Call> expected = {
      {L"regCreateKey", L"HKLM\\Software\\Norvik\\Vantix"},
      {L"regOpenKey", L"HKLM\\Software\\Norvik\\Vantix\\Plugins"},
      {L"regQueryValue", L"HKLM\\Software\\Norvik\\Vantix\\Plugins\\Installed"},
      {L"regSetValue", L"HKLM\\Software\\Norvik\\Vantix\\"},
      {L"regEnumKey", L"HKLM\\Software\\Norvik\\Vantix\\Plugins"},
      {L"regDeleteTree", L"HKLM\\Software\\Norvik\\Vantix\\Plugins\\NORVIK.LEDGER"},
      {L"regDeleteValue", L"HKCU\\NLS"},
      {L"regQueryValue", L"?\\Installed"},
      {L"getProfileString", L"C:\\Vantix\\Plugin.ini"},
      {L"writeProfileString", L"C:\\Vantix\\Plugin.ini"},
      {L"openFile", L"C:\\Vantix\\instlog.txt"},
      {L"fileSeek", L"C:\\Vantix\\instlog.txt"},
      {L"fileWrite", L"C:\\Vantix\\instlog.txt"},
      {L"fileRead", L"C:\\Vantix\\instlog.txt"},
      {L"findFirst", L"D:\\Src\\*"},
      {L"shellExecute", L"REGEDIT.EXE"},
      {L"waitForProcess", L"REGEDIT.EXE /S a.reg"},
      {L"processExitCode", L"REGEDIT.EXE /S a.reg"},
      {L"terminateProcess", L"REGEDIT.EXE /S a.reg"},
      {L"acquireMachineLock", L"ZelinplgRun"},
      {L"loadLibrary", L"C:\\Windows\\System32\\zelunpla.dll"},
      {L"getProcAddress", L"C:\\Windows\\System32\\zelunpla.dll!DspSharehostSignon"},
  };
  // The list must match in full and in order, so any extra recorded call also fails the test.
  EXPECT_EQ(faults_.Recorded(), expected);
  faults_.SetRecording(false);
  ASSERT_EQ(faults_.deleteFile(L"C:\\x"), 0u);
  EXPECT_EQ(faults_.Recorded().size(), expected.size()) << "recording is off";
}

// A transaction whose end fails keeps nothing: the inner platform is told to roll back, never to
// commit, so a failed import leaves the registry as it was.
TEST_F(FaultPlatformTest, AFailedTransactionEndRollsBack) {
  // A count of 1 fails only the first transaction end; the second pair below ends normally.
  faults_.AddRule({L"regEndTransaction", L"*", 1, err::kDiskFull});
  ASSERT_EQ(faults_.regBeginTransaction(), 0u);
  EXPECT_EQ(faults_.regEndTransaction(true), err::kDiskFull);
  // The caller asked to commit, yet the inner platform was asked only to roll back.
  EXPECT_EQ(inner_.reached[L"regEndTransaction commit"], 0);
  EXPECT_EQ(inner_.reached[L"regEndTransaction rollback"], 1);
  ASSERT_EQ(faults_.regBeginTransaction(), 0u);
  EXPECT_EQ(faults_.regEndTransaction(true), 0u) << "only the first end fails";
  EXPECT_EQ(inner_.reached[L"regEndTransaction commit"], 1);
}

// A failed call answers as that call fails on Windows, and never reaches the inner platform.
TEST_F(FaultPlatformTest, FailedCallsGiveTheirFailureOutputs) {
  // Each rule fails a different call, and the checks below look at each failed call's outputs, not
  // only its code.
  faults_.AddRule({L"getProfileString", L"*\\SETUP.INI", 0, err::kAccessDenied});
  faults_.AddRule({L"writeProfileString", L"*", 0, err::kDiskFull});
  faults_.AddRule({L"fileWrite", L"*instlog.txt", 0, err::kDiskFull});
  faults_.AddRule({L"findNext", L"*", 0, err::kAccessDenied});
  faults_.AddRule({L"waitForProcess", L"*prepare.exe*", 0, err::kInvalidHandle});
  faults_.AddRule({L"getProcAddress", L"*!DspSharehostSignon", 0, err::kProcNotFound});
  faults_.AddRule({L"regOpenKey", L"HKLM\\Software\\*\\Plugins\\*", 0, err::kAccessDenied});
  faults_.AddRule({L"acquireMachineLock", L"*", 0, err::kWaitTimeout});

  wchar_t buffer[8];
  ErrorCode last = 0;
  // The buffer holds 8 characters, so "default-too-long" is cut to its first 7 plus the terminator
  // and 7 is returned; the pattern's upper-case SETUP.INI matches the lower-case file name.
  EXPECT_EQ(faults_.getProfileString(L"S", L"K", L"default-too-long", buffer, 8, L"D:\\P\\setup.ini", &last),
            7u);
  EXPECT_EQ(std::wstring(buffer), L"default");
  EXPECT_EQ(last, err::kAccessDenied);
  EXPECT_FALSE(faults_.writeProfileString(L"S", L"K", L"V", L"C:\\x.ini", &last));
  EXPECT_EQ(last, err::kDiskFull);
  // Neither failed profile call reached the inner platform.
  EXPECT_EQ(inner_.reached[L"getProfileString"] + inner_.reached[L"writeProfileString"], 0);

  std::unique_ptr<OpenFile> file;
  ASSERT_EQ(faults_.openFile(L"C:\\Vantix\\instlog.txt", FileMode::kUpdate, file), 0u);
  // The open passes; only the write fails, through the rule on a path ending in instlog.txt.
  EXPECT_EQ(file->Write("x", 1), err::kDiskFull);
  std::unique_ptr<FileSearch> search;
  FindData found;
  ASSERT_EQ(faults_.findFirst(L"D:\\*", search, found), 0u);
  ASSERT_NE(search, nullptr);
  // findFirst passes and returns a search; the failure comes from its Next, through the findNext
  // rule.
  EXPECT_EQ(search->Next(found), err::kAccessDenied);

  ProcessHandle process = 0;
  ASSERT_EQ(faults_.createProcess(L"D:\\P\\setup\\prepare.exe /quiet", L"", process), 0u);
  // The wait returns a wait result, not an error code, so a failed wait answers kWaitFailed; the
  // pattern matched the command line kept for this handle.
  EXPECT_EQ(faults_.waitForProcess(process, kInfinite), kWaitFailed);
  LibraryHandle library = 0;
  ASSERT_EQ(faults_.loadLibrary(L"zelunpla.dll", library), 0u);
  // The pattern ends in !DspSharehostSignon, so only that symbol fails, with null, while another
  // symbol in the same library is still found.
  EXPECT_EQ(faults_.getProcAddress(library, "DspSharehostSignon"), nullptr);
  EXPECT_NE(faults_.getProcAddress(library, "Other"), nullptr);

  RegKey vantix = 0, plugin = 7;
  ASSERT_EQ(faults_.regOpenKey(kHkeyLocalMachine, L"Software\\Norvik\\Vantix", kKeyRead, vantix), 0u);
  // The rule is matched against the parent key's path joined with the subkey; plugin starts at 7,
  // so the test shows that a failed open writes 0.
  EXPECT_EQ(faults_.regOpenKey(vantix, L"Plugins\\NORVIK.LEDGER", kKeyRead, plugin), err::kAccessDenied);
  EXPECT_EQ(plugin, 0u);

  MachineLock lock = 5;
  // A lock that times out writes 0 over the caller's 5 and never reaches the inner platform, so no
  // lock is taken.
  EXPECT_EQ(faults_.acquireMachineLock(L"ZelinplgRun", 300000, lock), err::kWaitTimeout);
  EXPECT_EQ(lock, 0u);
  EXPECT_EQ(inner_.reached[L"acquireMachineLock"], 0);
}

// The counting mode's rule fails exactly the call recorded at an index, also among equal calls.
TEST_F(FaultPlatformTest, FailCallFailsOnlyTheRecordedCall) {
  // The list stands for a recorded run; index 2 is the second deleteFile that matches C:\a once
  // case is ignored.
  const std::vector<FaultPlatform::Call> calls = {{L"deleteFile", L"C:\\a"},
                                                  {L"findFirst", L"C:\\*"},
                                                  {L"deleteFile", L"C:\\A"},
                                                  {L"deleteFile", L"C:\\b"}};
  // FailCall turns the recorded call at the index into a rule that fails only that occurrence.
  faults_.AddRule(FaultPlatform::FailCall(calls, 2, err::kSharingViolation));
  std::unique_ptr<FileSearch> search;
  FindData found;
  EXPECT_EQ(faults_.deleteFile(L"C:\\a"), 0u);
  // The recorded path C:\* matches only the literal C:\*, so this call is not taken for it.
  EXPECT_EQ(faults_.findFirst(L"C:\\x", search, found), 0u) << "the pattern is not a wildcard here";
  EXPECT_EQ(faults_.findFirst(L"C:\\*", search, found), 0u);
  EXPECT_EQ(faults_.deleteFile(L"C:\\b"), 0u);
  // This is the second deleteFile matching C:\a, the occurrence recorded at index 2, so it fails;
  // the next one passes, so the rule fails only once.
  EXPECT_EQ(faults_.deleteFile(L"C:\\a"), err::kSharingViolation);
  EXPECT_EQ(faults_.deleteFile(L"C:\\a"), 0u);
}

} // namespace
} // namespace zel::platform
