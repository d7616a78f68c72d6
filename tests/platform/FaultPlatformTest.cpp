#include "platform/FaultPlatform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zel::platform {
namespace {

// An inner platform that answers every path call with success and records which calls reached it.
class RecordingPlatform : public ProxyPlatform {
public:
  RecordingPlatform() : ProxyPlatform(static_cast<Platform&>(*this)) {}
  std::map<std::wstring, int> reached;

  ErrorCode findFirst(const std::wstring&, std::unique_ptr<FileSearch>&, FindData& first) override {
    ++reached[L"findFirst"];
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
    free = 5'000'000;
    return Hit(L"getDiskFreeSpace");
  }
  ErrorCode createProcess(const std::wstring&, const std::wstring&, ProcessHandle& p) override {
    p = 42;
    return Hit(L"createProcess");
  }
  ErrorCode loadLibrary(const std::wstring&, LibraryHandle& l) override {
    l = 7;
    return Hit(L"loadLibrary");
  }
  std::uint32_t ansiCodePage() override {
    ++reached[L"ansiCodePage"];
    return 850;
  }

private:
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

TEST_F(FaultPlatformTest, FailsOnlyTheNthMatchingCall) {
  const std::size_t rule = faults_.AddRule({L"copyFile", L"c:\\program files\\*", 2, err::kDiskFull});
  EXPECT_EQ(faults_.copyFile(L"C:\\Program Files\\Vantix\\a.dll", L"x", false), 0u);
  EXPECT_EQ(faults_.copyFile(L"D:\\other\\b.dll", L"x", false), 0u); // pattern does not match
  EXPECT_EQ(faults_.copyFile(L"C:\\PROGRAM FILES\\Vantix\\c.dll", L"x", false), err::kDiskFull);
  EXPECT_EQ(faults_.copyFile(L"C:\\Program Files\\Vantix\\d.dll", L"x", false), 0u);
  EXPECT_EQ(faults_.MatchedCalls(rule), 3u);
  EXPECT_EQ(faults_.Calls(L"copyFile"), 4u);
  EXPECT_EQ(inner_.reached[L"copyFile"], 3); // the failed call never reached the inner platform
}

TEST_F(FaultPlatformTest, EveryCallRuleAndAnyOperation) {
  faults_.AddRule({L"*", L"*\\locked\\*", 0, err::kAccessDenied});
  EXPECT_EQ(faults_.deleteFile(L"C:\\locked\\a"), 5u);
  EXPECT_EQ(faults_.createDirectory(L"C:\\locked\\b"), 5u);
  EXPECT_EQ(faults_.deleteFile(L"C:\\locked\\c"), 5u);
  std::uint32_t attributes = 0;
  EXPECT_EQ(faults_.getFileAttributes(L"C:\\locked\\d", attributes), 5u);
  EXPECT_EQ(attributes, kInvalidAttributes);
  EXPECT_EQ(faults_.deleteFile(L"C:\\open\\a"), 0u);
  EXPECT_EQ(inner_.reached[L"deleteFile"], 1);
  EXPECT_EQ(inner_.reached[L"createDirectory"], 0);
}

TEST_F(FaultPlatformTest, FirstDueRuleWinsAndAllCount) {
  const std::size_t first = faults_.AddRule({L"findFirst", L"*.ini", 0, err::kPathNotFound});
  const std::size_t second = faults_.AddRule({L"findFirst", L"*", 0, err::kFileNotFound});
  std::unique_ptr<FileSearch> search;
  FindData data;
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\SETUP.INI", search, data), 3u);
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\a.txt", search, data), 2u);
  EXPECT_EQ(faults_.MatchedCalls(first), 1u);
  EXPECT_EQ(faults_.MatchedCalls(second), 2u);
  faults_.ClearRules();
  EXPECT_EQ(faults_.findFirst(L"C:\\x\\SETUP.INI", search, data), 0u);
  EXPECT_EQ(data.fileName, L"found");
}

TEST_F(FaultPlatformTest, ProcessesAndLibrariesFailWithTheirInvalidHandles) {
  faults_.AddRule({L"createProcess", L"*REGEDIT.EXE*", 0, err::kFileNotFound});
  faults_.AddRule({L"loadLibrary", L"*zelunpla.dll", 1, err::kModNotFound});
  ProcessHandle process = 0;
  EXPECT_EQ(faults_.createProcess(L"C:\\Windows\\regedit.exe /S \"a b.reg\"", L"", process), 2u);
  EXPECT_EQ(process, kInvalidProcess);
  EXPECT_EQ(faults_.createProcess(L"C:\\tool.exe", L"", process), 0u);
  EXPECT_EQ(process, 42u);
  LibraryHandle library = 1;
  EXPECT_EQ(faults_.loadLibrary(L"C:\\Windows\\System32\\ZELUNPLA.DLL", library), 126u);
  EXPECT_EQ(library, 0u);
  EXPECT_EQ(faults_.loadLibrary(L"C:\\Windows\\System32\\zelunpla.dll", library), 0u);
  EXPECT_EQ(library, 7u);
}

TEST_F(FaultPlatformTest, FixedFreeSpaceAndPassThrough) {
  std::uint64_t free = 0;
  faults_.SetFreeSpace(1000);
  EXPECT_EQ(faults_.getDiskFreeSpace(L"C:\\Program Files", free), 0u);
  EXPECT_EQ(free, 1000u);
  EXPECT_EQ(inner_.reached[L"getDiskFreeSpace"], 0);
  faults_.SetFreeSpace(std::nullopt);
  EXPECT_EQ(faults_.getDiskFreeSpace(L"C:\\Program Files", free), 0u);
  EXPECT_EQ(free, 5'000'000u);
  // Calls without a path are not counted and always pass through.
  faults_.AddRule({L"*", L"*", 0, err::kAccessDenied});
  EXPECT_EQ(faults_.ansiCodePage(), 850u);
}

} // namespace
} // namespace zel::platform
