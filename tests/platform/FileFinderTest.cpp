/*
 * Tests FileFinder through a POSIX back end rooted in a temporary directory and wrapped in
 * CountingPlatform, which PlatformOverride puts in use for the fixture's lifetime.
 * CountingPlatform wraps each search that findFirst opens successfully in a Tracked object.
 * Tracked raises the shared open counter when it is built and lowers it when it is destroyed, so a
 * test can read how many searches a FileFinder still holds. SetUp builds C:\src with two MRI
 * directories and a 10-byte SETUP.INI, and the tests probe that tree.
 */
#include "platform/FileFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/FaultPlatform.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace zel::platform {
namespace {

// A back end whose searches report when they are closed.
class CountingPlatform : public ProxyPlatform {
public:
  explicit CountingPlatform(Platform& inner) : ProxyPlatform(inner) {}
  int open = 0;

  ErrorCode findFirst(const std::wstring& pattern, std::unique_ptr<FileSearch>& search,
                      FindData& first) override {
    ErrorCode e = ProxyPlatform::findFirst(pattern, search, first);
    // Only a successful search is wrapped, so a failed findFirst leaves the counter unchanged.
    if (e == 0) search = std::make_unique<Tracked>(std::move(search), open);
    return e;
  }

private:
  class Tracked : public FileSearch {
  public:
    // open_ refers to CountingPlatform::open, so a Tracked search must not outlive the platform
    // that made it.
    Tracked(std::unique_ptr<FileSearch> inner, int& open) : inner_(std::move(inner)), open_(open) { ++open_; }
    ~Tracked() override { --open_; }
    ErrorCode Next(FindData& data) override { return inner_->Next(data); }

  private:
    std::unique_ptr<FileSearch> inner_;
    int& open_;
  };
};

class FileFinderTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(posix_.createDirectory(L"C:\\src"), 0u);
    for (const wchar_t* name : {L"C:\\src\\MRI2924", L"C:\\src\\MRI2928"})
      ASSERT_EQ(posix_.createDirectory(name), 0u);
    std::unique_ptr<OpenFile> f;
    ASSERT_EQ(posix_.openFile(L"C:\\src\\SETUP.INI", FileMode::kCreate, f), 0u);
    // "[Plugin]\r\n" is 8 + 2 = 10 bytes, the size the first test expects FileSize to report.
    ASSERT_EQ(f->Write("[Plugin]\r\n", 10), 0u);
  }

  zel::test::TempDir root_;
  posix::PosixPlatform posix_{root_.Path()};
  // Members are built in order, so the override points at a platform that already exists, and it
  // is the first member destroyed.
  CountingPlatform counting_{posix_};
  PlatformOverride use_{counting_};
};

TEST_F(FileFinderTest, ProbeGivesNameSizeAndTheLastError) {
  FileFinder finder;
  EXPECT_FALSE(finder.IsOpen());
  // The path is spelled in a different case from the one on disk, yet FileName reports the name as
  // it was created.
  ASSERT_TRUE(finder.Probe(L"C:\\SRC\\setup.ini"));
  EXPECT_EQ(finder.FileName(), L"SETUP.INI");
  EXPECT_EQ(finder.FileSize(), 10u);
  EXPECT_EQ(finder.LastError(), 0u);
  EXPECT_FALSE(finder.IsDirectory());

  EXPECT_FALSE(finder.Probe(L"C:\\src\\missing.ini"));
  // A missing file gives 2, while a missing directory on the way gives 3, as the next probe shows.
  EXPECT_EQ(finder.LastError(), 2u);
  EXPECT_FALSE(finder.IsOpen());
  EXPECT_FALSE(finder.Probe(L"C:\\missing\\SETUP.INI"));
  EXPECT_EQ(finder.LastError(), 3u);
  // A failed probe also drops the name of the earlier match.
  EXPECT_EQ(finder.FileName(), L"");
}

TEST_F(FileFinderTest, NextWalksTheSearchToItsEnd) {
  FileFinder finder;
  ASSERT_TRUE(finder.Probe(L"C:\\src\\MRI*"));
  std::vector<std::wstring> names{finder.FileName()};
  while (finder.Next()) names.push_back(finder.FileName());
  EXPECT_EQ(finder.LastError(), err::kNoMoreFiles);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"MRI2924", L"MRI2928"}));

  FileFinder unused;
  // Next on a finder that never probed fails with kInvalidHandle rather than reporting the end of
  // a search.
  EXPECT_FALSE(unused.Next());
  EXPECT_EQ(unused.LastError(), err::kInvalidHandle);
}

TEST_F(FileFinderTest, SearchIsClosedByTheNextProbeAndByDestruction) {
  {
    FileFinder finder;
    ASSERT_TRUE(finder.Probe(L"C:\\src\\*"));
    EXPECT_EQ(counting_.open, 1);
    ASSERT_TRUE(finder.Probe(L"C:\\src\\SETUP.INI"));
    // The count stays at 1, so the second probe closed the wildcard search before it opened its
    // own.
    EXPECT_EQ(counting_.open, 1);
    EXPECT_FALSE(finder.Probe(L"C:\\src\\none"));
    // A failed probe still closes the search that was open and leaves none behind.
    EXPECT_EQ(counting_.open, 0);
    ASSERT_TRUE(finder.Probe(L"C:\\src"));
    EXPECT_TRUE(finder.IsDirectory());
  }
  EXPECT_EQ(counting_.open, 0);
}

TEST_F(FileFinderTest, ReportsTheErrorOfAnInjectedFault) {
  FaultPlatform faults(counting_);
  // The rule makes findFirst on any path ending in \SETUP.INI fail with kAccessDenied, and the
  // finder must pass that code through as 5.
  faults.AddRule({L"findFirst", L"*\\SETUP.INI", 0, err::kAccessDenied});
  PlatformOverride use(faults);
  FileFinder finder;
  EXPECT_FALSE(finder.Probe(L"C:\\src\\SETUP.INI"));
  EXPECT_EQ(finder.LastError(), 5u);
}

} // namespace
} // namespace zel::platform
