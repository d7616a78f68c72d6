// The profile cache's own work, counted: a run of writes costs bytes in proportion to what it adds
// and never makes the cache read or parse the file again, while a change by someone else between
// two calls is still seen.
#include "platform/posix/ProfileCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/common/TestMachine.h"

namespace zel::platform {
namespace {

namespace fs = std::filesystem;

class ProfileCacheTest : public ::testing::Test {
protected:
  std::string Path(const std::string& name) const { return dir_.Path() + "/" + name; }
  // Where the cache reads and writes the file `path` of the test's directory.
  posix::HostPlace Place(const std::string& path) {
    if (!held_) {
      EXPECT_EQ(posix::OpenHostDirectory(dir_.Path(), held_), 0u);
    }
    return {held_, fs::path(path).filename().string()};
  }
  void Put(const std::string& path, const std::string& bytes) const {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Contents(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  ErrorCode Set(const std::string& path, const std::wstring& section, const wchar_t* key,
                const wchar_t* value) {
    bool created = false;
    return cache_.Update(
        path, Place(path), codePage_, [&](IniFile& ini) { return ini.Write(section, key, value); }, created);
  }
  std::wstring Get(const std::string& path, const wchar_t* section, const wchar_t* key) {
    const IniFile* ini = nullptr;
    if (cache_.Load(path, Place(path), codePage_, ini) != 0) return L"<no file>";
    wchar_t buffer[64];
    ErrorCode error = 0;
    const std::uint32_t n = ini->GetString(section, key, L"<default>", buffer, 64, error);
    return std::wstring(buffer, n);
  }

  zel::test::TempDir dir_{"zel-profile"};
  posix::ProfileCache::CodePageSource codePage_ = [] { return std::uint32_t{1252}; };
  posix::ProfileCache cache_;
  std::shared_ptr<const posix::Descriptor> held_;
};

// Whole-file rewrites would write about (keys / 2) times the final size and, if the cache took
// its own writes for a stranger's, read it as often.
TEST_F(ProfileCacheTest, WritingManyKeysCostsInProportionToTheFile) {
  struct Case {
    const char* name;
    int sections;
    int keysPerSection;
  };
  for (const Case c : {Case{"one.ini", 1, 2000}, Case{"many.ini", 200, 10}}) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(c.name);
    Put(path, "; catalogue\r\n[Existing]\r\nkey=value\r\n");
    const auto before = cache_.counters();
    for (int s = 0; s < c.sections; ++s) {
      const std::wstring section = L"Plugin" + std::to_wstring(s);
      for (int k = 0; k < c.keysPerSection; ++k) {
        const std::wstring key = L"File" + std::to_wstring(k);
        ASSERT_EQ(0u, Set(path, section, key.c_str(), (L"C:\\Program Files\\x\\" + key + L".dll").c_str()));
      }
    }
    const std::string bytes = Contents(path);
    const auto& after = cache_.counters();
    EXPECT_LT(after.bytesWritten - before.bytesWritten, 2 * bytes.size());
    EXPECT_EQ(before.filesParsed + 1, after.filesParsed) << "parsed once, before the first write";
    EXPECT_LT(after.bytesRead - before.bytesRead, 2 * bytes.size());

    // What reached the file is what a fresh read of it says.
    const IniFile fresh = IniFile::Parse(bytes, 1252);
    const IniFile* cached = nullptr;
    ASSERT_EQ(0u, cache_.Load(path, Place(path), codePage_, cached));
    EXPECT_EQ(fresh.Bytes(), cached->Bytes());
    EXPECT_EQ(L"C:\\Program Files\\x\\File7.dll", Get(path, L"plugin0", L"FILE7"));
    EXPECT_EQ(L"value", Get(path, L"Existing", L"key"));
  }
}

TEST_F(ProfileCacheTest, AWriteThatChangesNothingLeavesTheFileAlone) {
  const std::string path = Path("same.ini");
  ASSERT_EQ(0u, Set(path, L"s", L"k", L"v"));
  const auto written = cache_.counters().bytesWritten;
  const auto stamp = fs::last_write_time(path);
  ASSERT_EQ(0u, Set(path, L"S", L"K", L"v"));
  ASSERT_EQ(0u, Set(path, L"s", L"missing", nullptr));
  EXPECT_EQ(written, cache_.counters().bytesWritten);
  EXPECT_EQ(stamp, fs::last_write_time(path));
  ASSERT_EQ(0u, Set(path, L"s", L"k", L"w"));
  EXPECT_EQ("[s]\r\nk=w\r\n", Contents(path));
}

// Our own writes are not read back, yet someone else's write right after one of ours, with the
// same size and within the same clock tick, is.
TEST_F(ProfileCacheTest, AChangeByAnyoneElseBetweenTwoCallsIsSeen) {
  struct Case {
    const char* how;
    void (*change)(const std::string& path, const std::string& bytes);
  };
  const std::vector<Case> cases = {
      {"rewritten in place",
       [](const std::string& path, const std::string& bytes) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"replaced by a rename",
       [](const std::string& path, const std::string& bytes) {
         std::ofstream(path + ".new", std::ios::binary) << bytes;
         std::rename((path + ".new").c_str(), path.c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string path = Path("shared.ini");
    std::remove(path.c_str());
    for (int round = 0; round < 20; ++round) {
      const wchar_t mine[] = {static_cast<wchar_t>(L'a' + round), L'\0'};
      const char theirs = static_cast<char>('A' + round);
      ASSERT_EQ(0u, Set(path, L"s", L"k", mine));
      c.change(path, std::string("[s]\r\nk=") + theirs + "\r\n");
      ASSERT_EQ(std::wstring(1, static_cast<wchar_t>(theirs)), Get(path, L"s", L"k"));
      ASSERT_EQ(0u, Set(path, L"s", L"n", L"1"));
      ASSERT_EQ(std::string("[s]\r\nk=") + theirs + "\r\nn=1\r\n", Contents(path));
      ASSERT_EQ(0u, Set(path, L"s", L"n", nullptr));
    }
  }
}

} // namespace
} // namespace zel::platform
