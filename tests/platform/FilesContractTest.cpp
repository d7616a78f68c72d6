// The file services' contract, written against the Platform interface only and run for each back
// end: path -> expected Windows code, as the tool's callers branch on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "tests/platform/ContractMachine.h"
#include "tests/platform/SearchNames.h"

namespace zel::platform {
namespace {

using Names = std::vector<std::wstring>;
using zel::test::ContractBackend;
using zel::test::LeavesOut;

class FilesContract : public ::testing::TestWithParam<ContractBackend> {
protected:
  void SetUp() override {
    // Each backend builds a fresh machine, so each test starts from the same tree: C:\dir with
    // file.txt ("hello") and sub\inner.txt, an empty C:\empty, and C:\top.txt.
    machine_ = GetParam().make();
    MakeDir(L"C:\\dir");
    MakeFile(L"C:\\dir\\file.txt", "hello");
    MakeDir(L"C:\\dir\\sub");
    MakeFile(L"C:\\dir\\sub\\inner.txt", "inner");
    MakeDir(L"C:\\empty");
    MakeFile(L"C:\\top.txt", "top");
  }

  // Sys is the platform under test, while Other (used by the append test) opens the same files
  // through a second platform.
  Platform& P() { return machine_->Sys(); }

  void MakeDir(const std::wstring& path) { ASSERT_EQ(P().createDirectory(path), 0u) << path; }

  void MakeFile(const std::wstring& path, const std::string& content) {
    std::unique_ptr<OpenFile> f;
    ASSERT_EQ(P().openFile(path, FileMode::kCreate, f), 0u) << path;
    ASSERT_EQ(f->Write(content.data(), content.size()), 0u);
  }

  std::string Read(const std::wstring& path) {
    std::unique_ptr<OpenFile> f;
    std::vector<std::uint8_t> bytes;
    // Any failure to open or read becomes "<unreadable>", so a content check fails with a readable
    // value instead of stopping the test.
    if (P().openFile(path, FileMode::kRead, f) != 0 || f->ReadToEnd(bytes) != 0) return "<unreadable>";
    return std::string(bytes.begin(), bytes.end());
  }

  // Every name a search returns, in its order; the code of findFirst.
  ErrorCode Find(const std::wstring& pattern, Names& names) {
    return zel::test::SearchNames(P(), pattern, names);
  }

  std::unique_ptr<zel::test::ContractMachine> machine_;
};

struct CodeCase {
  const wchar_t* path;
  ErrorCode code;
};

TEST_P(FilesContract, FindFirstCodes) {
  // A missing last component gives 2 and a missing directory on the way gives 3. A file used as
  // the directory directly above the name gives 267, but 3 when it is deeper. Wildcards in a
  // directory part and '|' give 123. Trailing dots and blanks are dropped only from the last part
  // and from a single trailing dot of a directory part, so "dir." resolves but "dir.." gives 3.
  const CodeCase cases[] = {
      {L"C:\\", 2},
      {L"C:\\missing", 2},
      {L"C:\\missing\\", 3},
      {L"C:\\missing\\x", 3},
      {L"C:\\missing\\*.*", 3},
      {L"missing\\bar.txt", 3},
      {L"C:\\dir\\missing", 2},
      {L"C:\\dir\\*.zzz", 2},
      {L"C:\\dir\\", 2},
      {L"C:\\top.txt\\*", 267},
      {L"C:\\top.txt\\x", 267},
      {L"C:\\top.txt\\sub\\x", 3},
      {L"C:\\d*r\\file.txt", 123},
      {L"C:\\dir\\a|b", 123},
      {L"C:\\dir\\file.txt", 0},
      {L"c:\\DIR\\FILE.TXT", 0},
      {L"C:\\dir\\file.txt.", 0},
      {L"C:\\dir\\file.txt ", 0},
      {L"C:/dir/file.txt", 0},
      {L"dir\\file.txt", 0},
      {L"C:\\dir\\sub\\..\\..\\..\\..\\top.txt", 0},
      {L"C:\\dir.\\file.txt", 0},
      {L"C:\\dir..\\file.txt", 3},
  };
  for (const CodeCase& c : cases) {
    // A backend may declare individual cases it leaves out, and those are skipped without counting
    // as passes or failures.
    if (LeavesOut(*machine_, "findFirst", c.path)) continue;
    Names names;
    EXPECT_EQ(Find(c.path, names), c.code) << "path: " << c.path;
  }
}

TEST_P(FilesContract, FindReturnsDotEntriesFirstExceptInARoot) {
  Names names;
  // "." and ".." come first in that order, and the other names are sorted before they are compared
  // because their order is not fixed.
  ASSERT_EQ(Find(L"C:\\dir\\*", names), 0u);
  ASSERT_EQ(names.size(), 4u);
  EXPECT_EQ(names[0], L".");
  EXPECT_EQ(names[1], L"..");
  Names rest(names.begin() + 2, names.end());
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (Names{L"file.txt", L"sub"}));

  ASSERT_EQ(Find(L"C:\\*", names), 0u);
  std::sort(names.begin(), names.end());
  // The root listing has no dot entries, and it includes a Windows directory that the machine
  // provides beside what SetUp made.
  EXPECT_EQ(names, (Names{L"Windows", L"dir", L"empty", L"top.txt"}));

  // ".." is matched as if it were named ".".
  if (!LeavesOut(*machine_, "findFirst", L"C:\\dir\\?")) {
    ASSERT_EQ(Find(L"C:\\dir\\?", names), 0u);
    EXPECT_EQ(names, (Names{L".", L".."}));
  }
  // An empty directory still yields both dot entries under "*.*".
  ASSERT_EQ(Find(L"C:\\empty\\*.*", names), 0u);
  EXPECT_EQ(names, (Names{L".", L".."}));
}

TEST_P(FilesContract, FindWithoutWildcardReturnsTheOneEntry) {
  std::unique_ptr<FileSearch> search;
  FindData data;
  ASSERT_EQ(P().findFirst(L"C:\\DIR\\File.Txt", search, data), 0u);
  EXPECT_EQ(data.fileName, L"file.txt");
  EXPECT_EQ(data.fileSize, 5u);
  EXPECT_FALSE(data.IsDirectory());
  // A search without a wildcard yields exactly one entry, named as it was created rather than as
  // it was asked for.
  EXPECT_EQ(search->Next(data), err::kNoMoreFiles);

  ASSERT_EQ(P().findFirst(L"C:\\Dir", search, data), 0u);
  EXPECT_EQ(data.fileName, L"dir");
  EXPECT_TRUE(data.IsDirectory());
  // A directory reports size 0.
  EXPECT_EQ(data.fileSize, 0u);
  EXPECT_EQ(search->Next(data), err::kNoMoreFiles);
}

TEST_P(FilesContract, FindFollowsTheInstallerNamesTable) {
  MakeDir(L"C:\\inst");
  const Names files = {L"MRI.dll",   L"mri_x.txt",   L"Mrix",      L"Readme", L"readme.txt",
                       L"setup.exe", L"data.tar.gz", L"page.html", L"x"};
  for (const std::wstring& f : files) MakeFile(L"C:\\inst\\" + f, "x");
  struct Case {
    const wchar_t* pattern;
    Names expected; // empty: fails with 2
  };
  const Case cases[] = {
      {L"MRI*", {L"MRI.dll", L"mri_x.txt", L"Mrix"}},
      {L"mri*.*", {L"MRI.dll", L"mri_x.txt", L"Mrix"}},
      {L"*.txt", {L"mri_x.txt", L"readme.txt"}},
      {L"*.", {L".", L"..", L"Mrix", L"Readme", L"x"}},
      {L"read*.", {L"Readme"}},
      {L"*.gz", {L"data.tar.gz"}},
      {L"*.htm", {}},
      {L"????.*", {L".", L"..", L"MRI.dll", L"Mrix", L"data.tar.gz", L"page.html", L"x"}},
      {L"?????", {L".", L"..", L"Mrix", L"x"}},
      {L"*.tar.*", {L"data.tar.gz"}},
      {L"x.", {L"x"}},
      {L"README", {L"Readme"}},
  };
  // The case is taken by value so that its expected list can be sorted in place.
  for (Case c : cases) {
    if (LeavesOut(*machine_, "findFirst", c.pattern)) continue;
    SCOPED_TRACE(testing::Message() << "pattern: " << c.pattern);
    Names names;
    ErrorCode e = Find(std::wstring(L"C:\\inst\\") + c.pattern, names);
    // An empty expectation means the pattern must fail with kFileNotFound instead of returning an
    // empty list.
    if (c.expected.empty()) {
      EXPECT_EQ(e, err::kFileNotFound);
      continue;
    }
    ASSERT_EQ(e, 0u);
    std::sort(names.begin(), names.end());
    std::sort(c.expected.begin(), c.expected.end());
    EXPECT_EQ(names, c.expected);
  }
}

TEST_P(FilesContract, CreatedNamesKeepTheirCaseAndAreFoundInAnyCase) {
  MakeDir(L"C:\\dir\\NewDir");
  MakeFile(L"c:\\DIR\\newdir\\MixedCase.Ini", "k");
  Names names;
  ASSERT_EQ(Find(L"C:\\DIR\\NEWDIR\\mixedcase.ini", names), 0u);
  // The name keeps the case given when it was created, although it was found through another
  // spelling.
  EXPECT_EQ(names, (Names{L"MixedCase.Ini"}));
  ASSERT_EQ(Find(L"C:\\dir\\new*", names), 0u);
  EXPECT_EQ(names, (Names{L"NewDir"}));
  // Writing through another spelling reaches the same file.
  MakeFile(L"C:\\dir\\NEWDIR\\MIXEDCASE.INI", "changed");
  ASSERT_EQ(Find(L"C:\\dir\\newdir\\*.ini", names), 0u);
  EXPECT_EQ(names, (Names{L"MixedCase.Ini"}));
  // The file was rewritten in place, and no second entry in the other case was added.
  EXPECT_EQ(Read(L"C:\\dir\\newdir\\mixedcase.ini"), "changed");
}

struct CopyCase {
  const wchar_t* source;
  const wchar_t* destination;
  bool failIfExists;
  ErrorCode code;
};

TEST_P(FilesContract, CopyFileCodes) {
  // Checks on the source come before checks on the destination. A directory as source or
  // destination gives 5, an existing target with failIfExists gives 80, copying a file onto itself
  // under another spelling gives 32, and a wildcard on either side gives 123.
  const CopyCase cases[] = {
      {L"C:\\dir\\missing", L"C:\\empty\\x", false, 2},
      {L"C:\\missing\\x", L"C:\\empty\\x", false, 3},
      {L"C:\\dir\\missing", L"C:\\missing\\x", false, 2}, // source errors win
      {L"C:\\dir", L"C:\\empty\\x", false, 5},
      {L"C:\\dir\\file.txt", L"C:\\missing\\x", false, 3},
      {L"C:\\dir\\file.txt", L"C:\\empty", false, 5},
      {L"C:\\dir\\file.txt", L"C:\\top.txt", true, 80},
      {L"C:\\dir\\file.txt", L"C:\\DIR\\FILE.TXT", false, 32},
      {L"C:\\dir\\*.txt", L"C:\\empty\\x", false, 123},
      {L"C:\\dir\\file.txt", L"C:\\empty\\x?", false, 123},
  };
  for (const CopyCase& c : cases)
    EXPECT_EQ(P().copyFile(c.source, c.destination, c.failIfExists), c.code)
        << c.source << " -> " << c.destination;
  // None of the failed copies may have changed the files involved.
  EXPECT_EQ(Read(L"C:\\top.txt"), "top");
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "hello");
}

TEST_P(FilesContract, CopyFileWritesAndOverwrites) {
  ASSERT_EQ(P().copyFile(L"C:\\dir\\file.txt", L"C:\\empty\\Copy.txt", true), 0u);
  EXPECT_EQ(Read(L"C:\\empty\\copy.txt"), "hello");
  MakeFile(L"C:\\long.txt", "a much longer text than hello");
  ASSERT_EQ(P().copyFile(L"C:\\dir\\file.txt", L"C:\\LONG.TXT", false), 0u);
  // Overwriting a longer file leaves exactly the source's 5 bytes, so the destination is
  // truncated.
  EXPECT_EQ(Read(L"C:\\long.txt"), "hello");
  Names names;
  ASSERT_EQ(Find(L"C:\\empty\\*.txt", names), 0u);
  // The copy keeps the case of the destination name it was given.
  EXPECT_EQ(names, (Names{L"Copy.txt"}));
}

TEST_P(FilesContract, DeleteFileCodes) {
  const CodeCase cases[] = {
      {L"C:\\dir\\missing", 2}, {L"C:\\missing\\x", 3}, {L"C:\\dir", 5},     {L"C:\\empty", 5}, {L"", 3},
      {L"C:\\dir\\*", 123},     {L"C:\\TOP.TXT", 0},    {L"C:\\top.txt", 2},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(P().deleteFile(c.path), c.code) << "path: " << c.path;
}

TEST_P(FilesContract, RemoveDirectoryCodes) {
  const CodeCase cases[] = {
      {L"C:\\dir", 145},
      {L"C:\\missing", 2},
      {L"C:\\missing\\x", 3},
      {L"C:\\top.txt", 267},
      {L"C:\\emp*", 123},
      {L"C:\\EMPTY", 0},
      {L"C:\\empty", 2},
      // The drive root, reached through a name of nothing but dots that ".." leaves last.
      {L"C:\\...\\x\\..", 5},
  };
  for (const CodeCase& c : cases) {
    if (LeavesOut(*machine_, "removeDirectory", c.path)) continue;
    EXPECT_EQ(P().removeDirectory(c.path), c.code) << "path: " << c.path;
  }
}

TEST_P(FilesContract, CreateDirectoryCodes) {
  const CodeCase cases[] = {
      {L"C:\\dir", 183},          {L"C:\\DIR", 183},
      {L"C:\\top.txt", 183},      {L"C:\\dir\\.", 183},
      {L"C:\\dir\\sub\\..", 183}, {L"C:\\", 183},
      {L"C:\\missing\\x", 3},     {L"C:\\dir\\a?", 123},
      {L"C:\\dir\\a*", 123},      {L"", 3},
      {L"C:\\dir\\x", 0},         {L"C:\\dir\\x..\\y", 3},
      {L"C:\\dir\\x \\y", 3},     {L"C:\\dir\\x.\\y", 0},
      {L"C:\\new\\", 0},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(P().createDirectory(c.path), c.code) << "path: " << c.path;
}

TEST_P(FilesContract, CreateDirectoryStripsTrailingDotsAndBlanks) {
  for (const wchar_t* path : {L"C:\\dir\\one.", L"C:\\dir\\two..", L"C:\\dir\\three "})
    ASSERT_EQ(P().createDirectory(path), 0u) << path;
  Names names;
  ASSERT_EQ(Find(L"C:\\dir\\*", names), 0u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Names{L".", L"..", L"file.txt", L"one", L"sub", L"three", L"two"}));
}

TEST_P(FilesContract, GetFileAttributesCodes) {
  const struct {
    const wchar_t* path;
    ErrorCode code;
    std::uint32_t attributes;
  } cases[] = {
      {L"C:\\dir\\missing", 2, kInvalidAttributes},
      {L"C:\\missing\\x", 3, kInvalidAttributes},
      {L"C:\\dir\\*", 123, kInvalidAttributes},
      {L"C:\\Dir", 0, kAttrDirectory},
      {L"C:\\dir\\", 0, kAttrDirectory},
      {L"C:\\", 0, kAttrDirectory},
      {L"C:\\dir\\FILE.txt", 0, kAttrArchive},
  };
  for (const auto& c : cases) {
    // The value starts at 0, so a failing call must itself write kInvalidAttributes.
    std::uint32_t attributes = 0;
    EXPECT_EQ(P().getFileAttributes(c.path, attributes), c.code) << "path: " << c.path;
    // A plain file reports only kAttrArchive, and a directory path with or without a trailing
    // separator reports kAttrDirectory.
    EXPECT_EQ(attributes, c.attributes) << "path: " << c.path;
  }
}

TEST_P(FilesContract, DiskFreeSpace) {
  std::uint64_t free = 0;
  EXPECT_EQ(P().getDiskFreeSpace(L"C:\\", free), 0u);
  EXPECT_GT(free, 0u);
  EXPECT_EQ(P().getDiskFreeSpace(L"C:\\DIR", free), 0u);
  if (!LeavesOut(*machine_, "getDiskFreeSpace", L"C:\\missing")) {
    // A missing directory given as the path itself gives 3, not 2.
    EXPECT_EQ(P().getDiskFreeSpace(L"C:\\missing", free), 3u);
  }
  EXPECT_EQ(P().getDiskFreeSpace(L"C:\\missing\\x", free), 3u);
}

TEST_P(FilesContract, OpenFileCodes) {
  const struct {
    const wchar_t* path;
    FileMode mode;
    ErrorCode code;
  } cases[] = {
      {L"C:\\dir\\missing", FileMode::kRead, 2},
      {L"C:\\dir\\missing", FileMode::kUpdate, 2},
      {L"C:\\missing\\x", FileMode::kRead, 3},
      {L"C:\\missing\\x", FileMode::kCreate, 3},
      {L"C:\\dir", FileMode::kRead, 5},
      {L"C:\\dir", FileMode::kCreate, 5},
      {L"C:\\dir\\*.txt", FileMode::kRead, 123},
      {L"C:\\dir\\FILE.TXT", FileMode::kRead, 0},
      {L"C:\\missing\\x", FileMode::kAppend, 3},
      {L"C:\\dir", FileMode::kAppend, 5},
      {L"C:\\dir\\new.txt", FileMode::kAppend, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<OpenFile> f;
    EXPECT_EQ(P().openFile(c.path, c.mode, f), c.code) << "path: " << c.path;
    // The open file is set only on success, and a failed open must leave it null.
    EXPECT_EQ(f != nullptr, c.code == 0) << "path: " << c.path;
  }
}

TEST_P(FilesContract, OpenFileModes) {
  std::unique_ptr<OpenFile> f;
  // kUpdate keeps the contents and starts at the beginning.
  ASSERT_EQ(P().openFile(L"C:\\dir\\file.txt", FileMode::kUpdate, f), 0u);
  // kUpdate starts at offset 0, so "J" overwrites the 'h' of "hello", giving "Jello". The "!"
  // written after SeekToEnd then gives "Jello!".
  ASSERT_EQ(f->Write("J", 1), 0u);
  ASSERT_EQ(f->SeekToEnd(), 0u);
  ASSERT_EQ(f->Write("!", 1), 0u);
  // Every write has reached the file while it is still open.
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "Jello!");
  f.reset();
  // kCreate truncates.
  ASSERT_EQ(P().openFile(L"C:\\dir\\file.txt", FileMode::kCreate, f), 0u);
  std::vector<std::uint8_t> bytes;
  // A file just opened with kCreate is empty and reads back as no bytes.
  ASSERT_EQ(f->ReadToEnd(bytes), 0u);
  EXPECT_TRUE(bytes.empty());
  f.reset();
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "");
}

// Two writers of one log: each write of a kAppend file lands whole at the end, also when the other
// wrote since, and neither overwrites the other. ReadLast sees the end of what both wrote.
TEST_P(FilesContract, AppendWritesLandAtTheEndWhoeverWroteBefore) {
  std::unique_ptr<OpenFile> first, second;
  ASSERT_EQ(P().openFile(L"C:\\dir\\file.txt", FileMode::kAppend, first), 0u);
  ASSERT_EQ(machine_->Other().openFile(L"C:\\dir\\file.txt", FileMode::kAppend, second), 0u);
  ASSERT_EQ(first->Write(" one", 4), 0u);
  ASSERT_EQ(second->Write(" two", 4), 0u);
  ASSERT_EQ(first->Write(" three", 6), 0u);
  // 5 + 4 + 4 + 6 bytes give "hello one two three", a 19-byte file in which no append overwrote
  // another.
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "hello one two three");
  std::vector<std::uint8_t> last;
  // The last 5 bytes are "three", which the other writer wrote, so ReadLast looks at the file's
  // current end rather than at this handle's own writes.
  ASSERT_EQ(second->ReadLast(5, last), 0u);
  EXPECT_EQ(std::string(last.begin(), last.end()), "three");
  ASSERT_EQ(first->ReadLast(100, last), 0u) << "a file shorter than asked for is read whole";
  EXPECT_EQ(std::string(last.begin(), last.end()), "hello one two three");
  ASSERT_EQ(first->Write("!", 1), 0u) << "a read does not move where an append writes";
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "hello one two three!");
  first.reset();
  // A missing file is created, empty.
  ASSERT_EQ(P().openFile(L"C:\\dir\\new.log", FileMode::kAppend, first), 0u);
  ASSERT_EQ(first->ReadLast(1, last), 0u);
  EXPECT_TRUE(last.empty());
}

// A caller that empties a tree must be able to tell a link from what it points to, and remove the
// link without reaching its target.
TEST_P(FilesContract, ALinkIsFoundAsALinkAndRemovedAsItself) {
  // A backend that cannot make links gives its reason, and the test is skipped.
  if (const std::string reason = machine_->NoLinks(); !reason.empty()) GTEST_SKIP() << reason;
  machine_->Link(L"C:\\dir", L"C:\\dirlink");
  machine_->Link(L"C:\\top.txt", L"C:\\filelink");
  std::unique_ptr<FileSearch> search;
  FindData data;
  ASSERT_EQ(P().findFirst(L"C:\\*", search, data), 0u);
  std::vector<FindData> entries{data};
  while (search->Next(data) == 0) entries.push_back(data);
  auto entry = [&](const std::wstring& name) {
    auto it =
        std::find_if(entries.begin(), entries.end(), [&](const FindData& d) { return d.fileName == name; });
    return it == entries.end() ? FindData{} : *it;
  };
  EXPECT_TRUE(entry(L"dirlink").IsLink());
  EXPECT_TRUE(entry(L"dirlink").IsDirectory());
  EXPECT_TRUE(entry(L"filelink").IsLink());
  EXPECT_FALSE(entry(L"filelink").IsDirectory());
  EXPECT_FALSE(entry(L"dir").IsLink());
  EXPECT_FALSE(entry(L"top.txt").IsLink());
  ASSERT_EQ(P().findFirst(L"C:\\DirLink", search, data), 0u);
  EXPECT_TRUE(data.IsLink() && data.IsDirectory());
  ASSERT_EQ(P().findFirst(L"C:\\dir", search, data), 0u);
  EXPECT_FALSE(data.IsLink());

  // A directory link is refused by deleteFile with 5, and a file link is refused by
  // removeDirectory with 267, just as their targets would be.
  EXPECT_EQ(P().deleteFile(L"C:\\dirlink"), 5u);
  EXPECT_EQ(P().removeDirectory(L"C:\\filelink"), 267u);
  // The directory link is removed without emptying its target, and the reads below confirm that
  // the target tree is untouched.
  EXPECT_EQ(P().removeDirectory(L"C:\\DIRLINK"), 0u) << "the link goes although its target is not empty";
  EXPECT_EQ(P().deleteFile(L"C:\\filelink"), 0u);
  EXPECT_EQ(Read(L"C:\\dir\\file.txt"), "hello");
  EXPECT_EQ(Read(L"C:\\dir\\sub\\inner.txt"), "inner");
  EXPECT_EQ(Read(L"C:\\top.txt"), "top");
  std::uint32_t attributes = 0;
  // Both links are gone, while their targets still read back unchanged.
  EXPECT_EQ(P().getFileAttributes(L"C:\\dirlink", attributes), 2u);
  EXPECT_EQ(P().getFileAttributes(L"C:\\filelink", attributes), 2u);
}

// The suite is run once for each backend that ContractBackends lists, and each run is named by
// ContractBackendName.
INSTANTIATE_TEST_SUITE_P(Backends, FilesContract, ::testing::ValuesIn(zel::test::ContractBackends()),
                         zel::test::ContractBackendName);

} // namespace
} // namespace zel::platform
