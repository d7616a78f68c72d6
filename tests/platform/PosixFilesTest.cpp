// What the POSIX back end adds to the file contract: the machine root's layout on the host, its
// confinement, read-only files, host limits and the order of entries.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/platform/SearchNames.h"
#include "platform/posix/MachineRoot.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace zel::platform::posix {
namespace {

using zel::test::TempDir;
using Names = std::vector<std::wstring>;

void HostFile(const std::string& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

void HostDir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0) << path; }

class PosixFiles : public ::testing::Test {
protected:
  std::string Host(const std::string& rel) const { return root_.Path() + "/" + rel; }

  PosixPlatform& P() {
    if (!platform_) platform_ = std::make_unique<PosixPlatform>(root_.Path());
    return *platform_;
  }

  // Every name a search returns, in its order; the code of findFirst.
  ErrorCode Find(const std::wstring& pattern, Names& names) {
    return zel::test::SearchNames(P(), pattern, names);
  }

  std::uint32_t Attributes(const std::wstring& path) {
    std::uint32_t a = 0;
    EXPECT_EQ(P().getFileAttributes(path, a), 0u) << path;
    return a;
  }

  TempDir root_;
  std::unique_ptr<PosixPlatform> platform_;
};

TEST_F(PosixFiles, AFreshRootGetsDriveC) {
  P();
  struct stat st {};
  ASSERT_EQ(::stat(Host("drive_c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(P().currentDirectory(), L"C:\\");
  for (const std::wstring& dir : {P().tempPath(), P().systemDirectory(), P().windowsDirectory()})
    EXPECT_EQ(Attributes(dir) & kAttrDirectory, kAttrDirectory) << text::ToUtf8(dir);
}

TEST_F(PosixFiles, DrivesMapThroughDosdevicesFirst) {
  TempDir elsewhere;
  HostFile(elsewhere.Path() + "/linked.txt");
  HostDir(Host("drive_d"));
  HostFile(Host("drive_d/plain.txt"));
  HostDir(Host("drive_e"));
  HostFile(Host("drive_e/E.txt"));
  HostDir(Host("dosdevices"));
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), Host("dosdevices/d:").c_str()), 0);

  Names names;
  EXPECT_EQ(Find(L"D:\\LINKED.TXT", names), 0u);
  EXPECT_EQ(Find(L"d:\\plain.txt", names), 2u);
  EXPECT_EQ(Find(L"E:\\e.TXT", names), 0u);
  EXPECT_EQ(Find(L"F:\\x", names), 3u);
  EXPECT_EQ(Find(L"F:\\", names), 3u);
  EXPECT_EQ(P().root().ToWindows(elsewhere.Path() + "/linked.txt"), L"D:\\linked.txt");
  EXPECT_EQ(P().root().ToWindows(Host("drive_e/E.txt")), L"E:\\E.txt");
  EXPECT_EQ(P().root().ToWindows(Host("drive_d/plain.txt")), L"");
  EXPECT_EQ(P().root().ToWindows("/"), L"");
}

TEST_F(PosixFiles, UncNamesMapBelowUnc) {
  for (const char* d :
       {"unc", "unc/Server1", "unc/Server1/Share1", "unc/Server1/Share1/Dir", "unc/Server1/Share2"})
    HostDir(Host(d));
  HostFile(Host("unc/Server1/Share1/Dir/f.txt"));
  HostFile(Host("unc/Server1/Share2/secret.txt"));

  Names names;
  ASSERT_EQ(Find(L"\\\\SERVER1\\share1\\dir\\F.TXT", names), 0u);
  EXPECT_EQ(names, (Names{L"f.txt"}));
  // A share root is a root: no "." and "..".
  ASSERT_EQ(Find(L"\\\\server1\\SHARE1\\*", names), 0u);
  EXPECT_EQ(names, (Names{L"Dir"}));
  ASSERT_EQ(Find(L"//server1/share1/dir/*", names), 0u);
  EXPECT_EQ(names, (Names{L".", L"..", L"f.txt"}));
  EXPECT_EQ(Find(L"\\\\server1\\share1\\", names), 2u);
  // ".." stops at the share.
  EXPECT_EQ(Find(L"\\\\server1\\share1\\..\\Share2\\secret.txt", names), 3u);
  EXPECT_EQ(Find(L"\\\\server1\\share1\\..\\..\\..\\secret.txt", names), 2u);
  EXPECT_EQ(P().root().Resolve(L"\\\\server1\\share1\\..\\x").hostPath, Host("unc/Server1/Share1/x"));
  EXPECT_EQ(Find(L"\\\\nosuch\\share1\\x", names), err::kBadNetPath);
  EXPECT_EQ(Find(L"\\\\server1\\nosuch\\x", names), err::kBadNetName);
  EXPECT_EQ(P().root().ToWindows(Host("unc/Server1/Share1/Dir/f.txt")), L"\\\\Server1\\Share1\\Dir\\f.txt");
}

TEST_F(PosixFiles, DotDotNeverLeavesTheDrive) {
  P();
  HostFile(Host("outside.txt"), "secret");
  HostDir(Host("drive_c/dir"));
  Names names;
  for (const wchar_t* path : {L"C:\\..\\outside.txt", L"C:\\dir\\..\\..\\..\\outside.txt",
                              L"..\\..\\outside.txt", L"\\..\\outside.txt", L"C:..\\outside.txt"}) {
    EXPECT_EQ(Find(path, names), 2u) << path;
    EXPECT_EQ(P().copyFile(path, L"C:\\copy.txt", false), 2u) << path;
    MachineRoot::Resolved r = P().root().Resolve(path);
    EXPECT_EQ(r.hostPath, Host("drive_c/outside.txt")) << path;
    EXPECT_EQ(r.fullPath, L"C:\\outside.txt") << path;
  }
}

// No form of a Windows name reaches a host path above the machine root, or the root itself.
TEST(PosixFilesConfinement, NoPathFormLeavesTheRoot) {
  TempDir outer;
  const std::string root = outer.Path() + "/root";
  PosixPlatform p(root);
  for (const char* d : {"/unc", "/unc/Server1", "/drive_c/dir"}) HostDir(root + d);
  struct Case {
    const wchar_t* dir; // a file "x.txt" and the mask "*" are tried in it
    ErrorCode error;
  };
  const Case cases[] = {
      {L"\\\\..\\..\\", err::kBadNetPath},
      {L"\\\\..\\.\\", err::kBadNetPath},
      {L"//../../", err::kBadNetPath},
      {L"\\\\. .\\..\\", err::kBadNetPath},
      {L"\\\\?\\UNC\\..\\..\\", err::kBadNetPath},
      {L"\\\\server1\\..\\", err::kBadNetName},
      {L"\\\\server1\\.\\", err::kBadNetName},
      {L"\\\\server1\\ ..\\", err::kBadNetName},
      {L"\\\\.\\C:\\", err::kBadPathname},
      {L"\\\\?\\..\\", err::kBadPathname},
      {L"\\\\?\\\\..\\", err::kBadPathname},
      {L"\\\\?\\C:\\..\\..\\", 0},
      {L"C:\\dir\\..\\..\\", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir: " << c.dir);
    std::unique_ptr<FileSearch> search;
    FindData data;
    const std::wstring dir = c.dir;
    EXPECT_EQ(p.findFirst(dir + L"*", search, data), c.error);
    std::unique_ptr<OpenFile> f;
    EXPECT_EQ(p.openFile(dir + L"x.txt", FileMode::kCreate, f), c.error);
    MachineRoot::Resolved r = p.root().Resolve(dir + L"x.txt");
    if (c.error == 0) {
      EXPECT_EQ(r.hostPath, root + "/drive_c/x.txt");
    }
  }
  for (const char* outside : {"/x.txt", "/root/x.txt", "/root/unc/x.txt", "/root/unc/Server1/x.txt"}) {
    struct stat st {};
    EXPECT_NE(::stat((outer.Path() + outside).c_str(), &st), 0) << outside;
  }
}

TEST_F(PosixFiles, CaseInsensitiveLookupComponentByComponent) {
  P();
  HostDir(Host("drive_c/Program Files"));
  HostDir(Host("drive_c/Program Files/Vantix"));
  HostFile(Host("drive_c/Program Files/Vantix/Plugin.ini"), "12345");
  std::unique_ptr<FileSearch> search;
  FindData data;
  ASSERT_EQ(P().findFirst(L"c:\\PROGRAM FILES\\vantix\\PLUGIN.INI", search, data), 0u);
  EXPECT_EQ(data.fileName, L"Plugin.ini");
  EXPECT_EQ(data.fileSize, 5u);
  MachineRoot::Resolved r = P().root().Resolve(L"C:\\program files\\VANTIX\\new.TXT");
  EXPECT_EQ(r.error, 0u);
  EXPECT_FALSE(r.exists);
  EXPECT_EQ(r.hostPath, Host("drive_c/Program Files/Vantix/new.TXT"));
  // A created name keeps the case it was given.
  ASSERT_EQ(P().createDirectory(L"C:\\PROGRAM FILES\\MixedCase."), 0u);
  struct stat st {};
  EXPECT_EQ(::stat(Host("drive_c/Program Files/MixedCase").c_str(), &st), 0);
}

// A change another program of the machine makes the moment it is asked: the process is started
// beforehand, so that its change can land within the same clock tick as one of this process.
class OtherProcessChange {
public:
  explicit OtherProcessChange(const std::function<bool()>& change) {
    if (::pipe(go_) != 0 || ::pipe(done_) != 0) return;
    child_ = ::fork();
    if (child_ != 0) return;
    char c = 0;
    const bool ok = ::read(go_[0], &c, 1) == 1 && change();
    ::_exit(::write(done_[1], ok ? "1" : "0", 1) == 1 ? 0 : 1);
  }
  ~OtherProcessChange() {
    for (int fd : {go_[0], go_[1], done_[0], done_[1]}) ::close(fd);
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  // Whether the change was made.
  bool Run() {
    char c = 0;
    return child_ > 0 && ::write(go_[1], "x", 1) == 1 && ::read(done_[0], &c, 1) == 1 && c == '1';
  }

private:
  int go_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t child_ = -1;
};

// The names of a directory are kept after the first lookup of a name that is not there. The
// process's own creations and removals keep them up to date; any change by another process, even
// one right after ours within the same clock tick, makes the next lookup read the directory again.
TEST_F(PosixFiles, KeptDirectoryNamesFollowEveryChange) {
  P();
  HostDir(Host("drive_c/shared"));
  HostFile(Host("drive_c/shared/Old.dll"));
  auto found = [&](const std::wstring& name) {
    std::unique_ptr<FileSearch> search;
    FindData data;
    const ErrorCode e = P().findFirst(L"C:\\SHARED\\" + name, search, data);
    return e == 0 ? data.fileName : L"error " + std::to_wstring(e);
  };
  auto hostNames = [&] {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(Host("drive_c/shared").c_str()), &::closedir);
    while (const dirent* e = ::readdir(d.get()))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    std::sort(names.begin(), names.end());
    return names;
  };
  auto hostCreate = [&](const char* name) {
    return [path = Host("drive_c/shared/") + name] {
      return ::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0644)) == 0;
    };
  };

  OtherProcessChange createNew(hostCreate("NEW.DLL"));
  EXPECT_EQ(found(L"new.dll"), L"error 2");
  ASSERT_TRUE(createNew.Run());
  EXPECT_EQ(found(L"new.dll"), L"NEW.DLL");

  // Created here, then another spelling is the same file.
  ASSERT_EQ(P().copyFile(L"C:\\shared\\old.dll", L"C:\\shared\\Mine.dll", true), 0u);
  ASSERT_EQ(P().copyFile(L"C:\\shared\\old.dll", L"C:\\shared\\MINE.DLL", true), err::kFileExists);
  std::unique_ptr<OpenFile> file;
  ASSERT_EQ(P().openFile(L"C:\\shared\\mine.DLL", FileMode::kCreate, file), 0u);
  file.reset();
  EXPECT_EQ(hostNames(), (std::vector<std::string>{"Mine.dll", "NEW.DLL", "Old.dll"}));

  // Another process's creation, rename and removal at once after one of ours.
  OtherProcessChange createTheirs(hostCreate("Theirs.dll"));
  ASSERT_EQ(P().createDirectory(L"C:\\shared\\Sub"), 0u);
  ASSERT_TRUE(createTheirs.Run());
  EXPECT_EQ(found(L"THEIRS.DLL"), L"Theirs.dll");
  OtherProcessChange rename([&] {
    return ::rename(Host("drive_c/shared/Old.dll").c_str(), Host("drive_c/shared/Mine.DLL").c_str()) == 0;
  });
  ASSERT_EQ(P().deleteFile(L"C:\\shared\\MINE.dll"), 0u);
  EXPECT_EQ(found(L"mine.dll"), L"error 2");
  ASSERT_TRUE(rename.Run());
  EXPECT_EQ(found(L"mine.dll"), L"Mine.DLL");
  EXPECT_EQ(found(L"old.dll"), L"error 2");
  ASSERT_EQ(P().removeDirectory(L"C:\\shared\\SUB"), 0u);
  OtherProcessChange remove([&] { return ::unlink(Host("drive_c/shared/NEW.DLL").c_str()) == 0; });
  EXPECT_EQ(P().createDirectory(L"C:\\shared\\sub"), 0u);
  ASSERT_TRUE(remove.Run());
  EXPECT_EQ(P().copyFile(L"C:\\shared\\theirs.dll", L"C:\\shared\\New.dll", true), 0u);
  EXPECT_EQ(hostNames(), (std::vector<std::string>{"Mine.DLL", "New.dll", "Theirs.dll", "sub"}));
}

// In a directory whose names are kept and whose stamps prove it unchanged, a name found missing is
// answered from the names without looking for it again; whatever another program then makes there,
// in any spelling and even as a dangling link, is found by the next lookup.
TEST_F(PosixFiles, ANameKnownMissingIsFoundOnceAnotherProgramMakesIt) {
  P();
  HostDir(Host("drive_c/kept"));
  HostFile(Host("drive_c/kept/Old.dll"));
  // Names read once the clock has left the tick of the directory's last change are trusted, not
  // read again on every use.
  auto settle = [&] {
    struct stat st {};
    ASSERT_EQ(::stat(Host("drive_c/kept").c_str(), &st), 0);
    timespec now{};
    do {
      ::sched_yield();
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    } while (now.tv_sec < st.st_ctim.tv_sec ||
             (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec <= st.st_ctim.tv_nsec));
  };
  settle();
  auto attributes = [&](const std::wstring& name) {
    std::uint32_t a = 0;
    return P().getFileAttributes(L"C:\\KEPT\\" + name, a);
  };
  struct Change {
    const wchar_t* lookedUp;
    std::function<bool()> make;
  } changes[] = {
      {L"new.dll",
       [&] { return ::close(::open(Host("drive_c/kept/new.dll").c_str(), O_CREAT | O_WRONLY, 0644)) == 0; }},
      {L"other.dll",
       [&] {
         return ::close(::open(Host("drive_c/kept/OTHER.DLL").c_str(), O_CREAT | O_WRONLY, 0644)) == 0;
       }},
      {L"dangling.dll", [&] { return ::symlink("missing", Host("drive_c/kept/dangling.dll").c_str()) == 0; }},
  };
  for (Change& c : changes) {
    EXPECT_EQ(attributes(L"old.DLL"), 0u) << c.lookedUp;
    EXPECT_EQ(attributes(c.lookedUp), err::kFileNotFound) << c.lookedUp;
    EXPECT_EQ(attributes(c.lookedUp), err::kFileNotFound) << c.lookedUp;
    OtherProcessChange change(c.make);
    ASSERT_TRUE(change.Run()) << c.lookedUp;
    EXPECT_NE(attributes(c.lookedUp), err::kFileNotFound) << c.lookedUp;
    settle();
  }
}

TEST_F(PosixFiles, LongAndInvalidNamesGiveCodes) {
  P();
  HostDir(Host("drive_c/" + std::string(200, 'a')));
  const std::wstring dir = L"C:\\" + std::wstring(200, L'a') + L"\\";
  Names names;
  EXPECT_EQ(Find(dir + std::wstring(55, L'b'), names), 2u);        // 259 characters
  EXPECT_EQ(Find(dir + std::wstring(56, L'b'), names), 3u);        // 260: beyond MAX_PATH
  EXPECT_EQ(Find(L"C:\\" + std::wstring(256, L'c'), names), 123u); // component beyond 255

  const std::wstring huge = L"C:\\" + std::wstring(100000, L'x');
  EXPECT_NE(Find(huge, names), 0u);
  EXPECT_NE(P().createDirectory(huge), 0u);
  EXPECT_NE(P().deleteFile(huge), 0u);
  EXPECT_NE(P().copyFile(L"C:\\" + std::wstring(10, L'y'), huge, false), 0u);
  std::unique_ptr<OpenFile> f;
  EXPECT_NE(P().openFile(huge, FileMode::kCreate, f), 0u);

  EXPECT_EQ(Find(std::wstring(L"C:\\a\0b", 6), names), 123u);
  EXPECT_EQ(P().createDirectory(std::wstring(L"C:\\a\0b", 6)), 123u);
  EXPECT_EQ(P().createDirectory(L"C:\\a:b"), 123u);
  EXPECT_EQ(P().createDirectory(L"\\\\server"), err::kBadPathname);
  // Within Windows' limits but beyond the host's 255 bytes of a name.
  EXPECT_EQ(P().createDirectory(L"C:\\" + std::wstring(200, L'\u00e9')), err::kFilenameExcedRange);
}

TEST_F(PosixFiles, ReadOnlyIsTheOwnerWriteBit) {
  P();
  HostDir(Host("drive_c/dir"));
  HostFile(Host("drive_c/dir/ro.txt"), "locked");
  HostFile(Host("drive_c/dir/rw.txt"), "open");
  ASSERT_EQ(::chmod(Host("drive_c/dir/ro.txt").c_str(), 0444), 0);

  EXPECT_EQ(Attributes(L"C:\\dir\\ro.txt"), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(Attributes(L"C:\\dir\\rw.txt"), kAttrArchive);
  EXPECT_EQ(P().deleteFile(L"C:\\dir\\ro.txt"), 5u);
  EXPECT_EQ(P().copyFile(L"C:\\dir\\rw.txt", L"C:\\dir\\RO.TXT", false), 5u);
  std::unique_ptr<OpenFile> f;
  EXPECT_EQ(P().openFile(L"C:\\dir\\ro.txt", FileMode::kUpdate, f), 5u);
  EXPECT_EQ(P().openFile(L"C:\\dir\\ro.txt", FileMode::kCreate, f), 5u);
  EXPECT_EQ(P().openFile(L"C:\\dir\\ro.txt", FileMode::kRead, f), 0u);

  HostDir(Host("drive_c/dir/rodir"));
  ASSERT_EQ(::chmod(Host("drive_c/dir/rodir").c_str(), 0555), 0);
  EXPECT_EQ(P().removeDirectory(L"C:\\dir\\rodir"), 5u);
}

// A FIFO would block the open (or the reads, a device the reads): only regular files are opened.
TEST_F(PosixFiles, OnlyRegularFilesAreOpenedOrCopied) {
  P();
  HostFile(Host("drive_c/plain.txt"), "plain");
  ASSERT_EQ(::mkfifo(Host("drive_c/pipe").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", Host("drive_c/zero").c_str()), 0);
  for (const wchar_t* path : {L"C:\\pipe", L"C:\\zero"}) {
    SCOPED_TRACE(testing::Message() << "path: " << path);
    for (FileMode mode : {FileMode::kRead, FileMode::kUpdate, FileMode::kCreate}) {
      std::unique_ptr<OpenFile> f;
      EXPECT_EQ(P().openFile(path, mode, f), err::kAccessDenied);
    }
    EXPECT_EQ(P().copyFile(path, L"C:\\copy.txt", false), err::kAccessDenied);
    EXPECT_EQ(P().copyFile(L"C:\\plain.txt", path, false), err::kAccessDenied);
  }
  struct stat st {};
  EXPECT_NE(::stat(Host("drive_c/copy.txt").c_str(), &st), 0);
  ASSERT_EQ(::lstat(Host("drive_c/pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A drive's contents may come from a vendor: a link below a drive or share is followed only to a
// place that has a Windows name on the machine. Every call that names a link leading elsewhere,
// or a name below one, answers 5 without touching the target, and a search leaves it out.
class LinksBelowADrive : public PosixFiles {
protected:
  static constexpr const char* kSecret = "[s]\r\nk=secret\r\n";

  void SetUp() override {
    P();
    HostFile(outside_.Path() + "/secret.txt", kSecret);
    HostDir(outside_.Path() + "/dir");
    HostFile(outside_.Path() + "/dir/inner.txt", "inner");
    // Back onto the machine, but only through the place off it.
    ASSERT_EQ(::symlink(Host("drive_c/dir").c_str(), (outside_.Path() + "/dir/back").c_str()), 0);
    HostDir(Host("drive_c/dir"));
    HostFile(Host("drive_c/dir/file.txt"), "inside");
    HostDir(Host("drive_d"));
    Link(outside_.Path() + "/secret.txt", "out.txt");
    Link(outside_.Path() + "/dir", "outdir");
    Link(outside_.Path() + "/missing.txt", "dangling");
    Link(Host("registry.db"), "reg.db");
    Link("loop", "loop");
    Link("../drive_c/dir/file.txt", "in.txt");
    Link(Host("drive_c/dir"), "indir");
    HostFile(Host("registry.db"), "registry");
    // A server's accounts are no share, and a share that asks for sign-on is closed until then.
    std::filesystem::create_directories(Host("unc/SRV/locked"));
    std::filesystem::create_directories(Host("unc/SRV/open"));
    HostFile(Host("unc/SRV/.accounts"), "user\thash\tlocked\n");
    HostFile(Host("unc/SRV/locked/f.txt"), "locked");
    HostFile(Host("unc/SRV/open/f.txt"), "open");
    Link(Host("unc/SRV/.accounts"), "accounts");
    Link(Host("unc/SRV/locked/f.txt"), "locked.txt");
    Link(Host("unc/SRV/open/f.txt"), "open.txt");
  }
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), Host("drive_d/" + name).c_str()), 0) << name;
  }
  std::string Outside(const std::string& name) const { return outside_.Path() + "/" + name; }

  TempDir outside_;
};

TEST_F(LinksBelowADrive, NamesThatLeaveTheMachineAreAccessDenied) {
  struct Case {
    const wchar_t* path;
    ErrorCode code; // of findFirst and getFileAttributes
  };
  const Case cases[] = {
      {L"D:\\out.txt", 5},
      {L"D:\\OUTDIR", 5},
      {L"D:\\outdir\\inner.txt", 5},
      {L"D:\\outdir\\missing", 5},
      {L"D:\\outdir\\no\\x", 5},
      {L"D:\\dangling", 5},
      {L"D:\\reg.db", 5},
      {L"D:\\loop", 5},
      {L"D:\\in.txt", 0},
      {L"D:\\outdir\\back\\file.txt", 5},
      {L"D:\\indir\\FILE.TXT", 0},
      {L"D:\\missing.txt", 2},
      {L"D:\\accounts", 5},
      {L"D:\\locked.txt", 5},
      {L"D:\\open.txt", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "path: " << text::ToUtf8(c.path));
    Names names;
    EXPECT_EQ(Find(c.path, names), c.code);
    std::uint32_t attributes = 0;
    EXPECT_EQ(P().getFileAttributes(c.path, attributes), c.code);
    std::unique_ptr<OpenFile> f;
    EXPECT_EQ(P().openFile(c.path, FileMode::kRead, f), c.code);
  }
  std::unique_ptr<OpenFile> f;
  ASSERT_EQ(P().openFile(L"D:\\in.txt", FileMode::kRead, f), 0u);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(f->ReadToEnd(bytes), 0u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
}

// A new directory below a kept one is walked to from the kept one, with the same checks as from the
// drive: a link on the rest of the way is refused when it leaves the machine, and a kept directory
// that is no longer the one kept (renamed, another made in its place) is walked to afresh.
TEST_F(LinksBelowADrive, ANewDirectoryIsWalkedToFromAKeptOneOnItsWay) {
  HostDir(Host("drive_d/kept"));
  HostFile(Host("drive_d/kept/f.txt"), "kept");
  std::uint32_t attributes = 0;
  ASSERT_EQ(P().getFileAttributes(L"D:\\kept\\f.txt", attributes), 0u);
  ASSERT_EQ(::symlink(Outside("dir").c_str(), Host("drive_d/kept/out").c_str()), 0);
  std::filesystem::create_directories(Host("drive_d/kept/Sub/deeper"));
  HostFile(Host("drive_d/kept/Sub/deeper/f.txt"), "deep");
  const struct {
    const wchar_t* path;
    ErrorCode code;
  } cases[] = {
      {L"D:\\KEPT\\out\\inner.txt", 5},        {L"D:\\kept\\out\\no\\x", 5},
      {L"D:\\kept\\sub\\deeper\\F.TXT", 0},    {L"D:\\kept\\sub\\none\\f.txt", 3},
      {L"D:\\kept\\sub\\deeper\\f.txt\\x", 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(P().getFileAttributes(c.path, attributes), c.code) << text::ToUtf8(c.path);
  ASSERT_EQ(::rename(Host("drive_d/kept").c_str(), Host("drive_d/old").c_str()), 0);
  std::filesystem::create_directories(Host("drive_d/kept/sub"));
  EXPECT_EQ(P().getFileAttributes(L"D:\\kept\\sub\\deeper\\f.txt", attributes), err::kPathNotFound);
  EXPECT_EQ(P().getFileAttributes(L"D:\\old\\sub\\deeper\\f.txt", attributes), 0u);
}

// A directory once resolved is kept, and walked again as soon as it is not the same directory:
// renamed, replaced by a link off the machine, or its drive mapped elsewhere.
TEST_F(LinksBelowADrive, AKeptDirectoryIsWalkedAgainWhenItChanges) {
  auto read = [&](ErrorCode& error) {
    wchar_t value[32] = {};
    P().getProfileString(L"s", L"k", L"-", value, 32, L"D:\\sub\\deep\\a.ini", &error);
    return std::wstring(value);
  };
  ErrorCode error = 0;
  HostDir(Host("drive_d/sub"));
  HostDir(Host("drive_d/sub/deep"));
  HostFile(Host("drive_d/sub/deep/a.ini"), "[s]\r\nk=first\r\n");
  EXPECT_EQ(read(error), L"first");

  // Moved away and put back as a new directory.
  ASSERT_EQ(::rename(Host("drive_d/sub").c_str(), Host("drive_d/old").c_str()), 0);
  HostDir(Host("drive_d/sub"));
  HostDir(Host("drive_d/sub/deep"));
  HostFile(Host("drive_d/sub/deep/a.ini"), "[s]\r\nk=second\r\n");
  EXPECT_EQ(read(error), L"second");

  // Replaced by a link that leads off the machine.
  ASSERT_EQ(::rename(Host("drive_d/sub").c_str(), Host("drive_d/older").c_str()), 0);
  HostDir(Outside("deep"));
  HostFile(Outside("deep/a.ini"), kSecret);
  ASSERT_EQ(::symlink(outside_.Path().c_str(), Host("drive_d/sub").c_str()), 0);
  EXPECT_EQ(read(error), L"");
  EXPECT_EQ(error, 5u);

  // The drive mapped through dosdevices from now on.
  TempDir elsewhere;
  HostDir(elsewhere.Path() + "/sub");
  HostDir(elsewhere.Path() + "/sub/deep");
  HostFile(elsewhere.Path() + "/sub/deep/a.ini", "[s]\r\nk=mapped\r\n");
  HostDir(Host("dosdevices"));
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), Host("dosdevices/d:").c_str()), 0);
  EXPECT_EQ(read(error), L"mapped");
}

TEST_F(LinksBelowADrive, NothingIsReadWrittenOrRemovedOffTheMachine) {
  std::unique_ptr<OpenFile> f;
  EXPECT_EQ(P().copyFile(L"D:\\out.txt", L"C:\\copy.txt", false), 5u);
  EXPECT_EQ(P().copyFile(L"D:\\outdir\\inner.txt", L"C:\\copy.txt", false), 5u);
  EXPECT_EQ(P().copyFile(L"C:\\dir\\file.txt", L"D:\\dangling", false), 5u);
  EXPECT_EQ(P().copyFile(L"C:\\dir\\file.txt", L"D:\\outdir\\new.txt", false), 5u);
  EXPECT_EQ(P().copyFile(L"C:\\dir\\file.txt", L"D:\\out.txt", false), 5u);
  EXPECT_EQ(P().openFile(L"D:\\dangling", FileMode::kCreate, f), 5u);
  EXPECT_EQ(P().openFile(L"D:\\out.txt", FileMode::kUpdate, f), 5u);
  EXPECT_EQ(P().deleteFile(L"D:\\out.txt"), 5u);
  EXPECT_EQ(P().deleteFile(L"D:\\outdir\\inner.txt"), 5u);
  EXPECT_EQ(P().createDirectory(L"D:\\outdir\\new"), 5u);
  EXPECT_EQ(P().removeDirectory(L"D:\\outdir"), 5u);
  std::uint64_t free = 0;
  EXPECT_EQ(P().getDiskFreeSpace(L"D:\\outdir", free), 5u);
  wchar_t buffer[64] = L"?";
  Platform& sys = P();
  EXPECT_EQ(sys.getProfileString(L"s", L"k", L"", buffer, 64, L"D:\\out.txt"), 0u);
  EXPECT_EQ(std::wstring(buffer), L"");
  EXPECT_EQ(sys.writeProfileString(L"s", L"k", L"v", L"D:\\outdir\\new.ini"), false);
  EXPECT_EQ(sys.writeProfileString(L"s", L"k", L"v", L"D:\\out.txt"), false);

  EXPECT_FALSE(std::ifstream(Host("drive_c/copy.txt")).good());
  EXPECT_FALSE(std::ifstream(Outside("missing.txt")).good());
  EXPECT_FALSE(std::ifstream(Outside("dir/new.txt")).good());
  EXPECT_FALSE(std::ifstream(Outside("dir/new.ini")).good());
  struct stat st {};
  EXPECT_NE(::stat(Outside("dir/new").c_str(), &st), 0);
  EXPECT_EQ(zel::test::ReadHostFile(Outside("secret.txt")), kSecret);
  EXPECT_EQ(zel::test::ReadHostFile(Outside("dir/inner.txt")), "inner");

  // A link that stays on the machine works for writing too.
  EXPECT_EQ(P().copyFile(L"D:\\in.txt", L"D:\\indir\\copy.txt", false), 0u);
  EXPECT_EQ(zel::test::ReadHostFile(Host("drive_c/dir/copy.txt")), "inside");
}

TEST_F(LinksBelowADrive, ASearchLeavesOutWhatItsNamesRefuse) {
  Names names;
  ASSERT_EQ(Find(L"D:\\*", names), 0u);
  EXPECT_EQ(names, (Names{L"in.txt", L"indir", L"open.txt"}));
  // Through a link that stays on the machine, the search lists its target.
  ASSERT_EQ(Find(L"D:\\indir\\*", names), 0u);
  EXPECT_EQ(names, (Names{L".", L"..", L"file.txt"}));
  EXPECT_EQ(Find(L"D:\\outdir\\*", names), 5u);
  EXPECT_EQ(Find(L"D:\\ou*", names), 2u);
}

TEST_F(PosixFiles, CopyCarriesAttributesAndModificationTime) {
  P();
  HostFile(Host("drive_c/ro.txt"), "data");
  HostFile(Host("drive_c/tool"), "#!/bin/sh\n");
  const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Host("drive_c/ro.txt").c_str(), past, 0), 0);
  ASSERT_EQ(::chmod(Host("drive_c/ro.txt").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(Host("drive_c/tool").c_str(), 0755), 0);

  ASSERT_EQ(P().copyFile(L"C:\\RO.TXT", L"C:\\copy.txt", false), 0u);
  EXPECT_EQ(Attributes(L"C:\\copy.txt"), kAttrArchive | kAttrReadOnly);
  struct stat st {};
  ASSERT_EQ(::stat(Host("drive_c/copy.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  // A second copy over the now read-only destination is refused.
  EXPECT_EQ(P().copyFile(L"C:\\ro.txt", L"C:\\copy.txt", false), 5u);

  ASSERT_EQ(P().copyFile(L"C:\\tool", L"C:\\tool2", false), 0u);
  ASSERT_EQ(::stat(Host("drive_c/tool2").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(PosixFiles, EntriesComeInUpperCaseOrderAfterTheDotEntries) {
  P();
  HostDir(Host("drive_c/many"));
  for (const char* n : {"zeta", "Alpha", "mid.txt", "beta", "Omega.dll", "c", "_x", "B2"})
    HostFile(Host("drive_c/many/") + n);
  // Upper-cased ordinal order: "_" (0x5F) sorts after the letters, digits before them.
  const Names expected = {L".", L"..",      L"Alpha",     L"B2",   L"beta",
                          L"c", L"mid.txt", L"Omega.dll", L"zeta", L"_x"};
  Names names;
  ASSERT_EQ(Find(L"C:\\many\\*", names), 0u);
  EXPECT_EQ(names, expected);
}

TEST_F(PosixFiles, CurrentDirectoryComesFromTheHostWorkingDirectory) {
  HostDir(Host("drive_c"));
  HostDir(Host("drive_c/Work"));
  char saved[PATH_MAX];
  ASSERT_NE(::getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(::chdir(Host("drive_c/Work").c_str()), 0);
  PosixPlatform p(root_.Path());
  const std::wstring current = p.currentDirectory();
  std::unique_ptr<OpenFile> f;
  const ErrorCode created = p.openFile(L"here.txt", FileMode::kCreate, f);
  const ErrorCode removed = p.removeDirectory(L"C:\\WORK");
  ASSERT_EQ(::chdir(saved), 0);

  EXPECT_EQ(current, L"C:\\Work");
  EXPECT_EQ(created, 0u);
  struct stat st {};
  EXPECT_EQ(::stat(Host("drive_c/Work/here.txt").c_str(), &st), 0);
  EXPECT_EQ(removed, err::kSharingViolation);
}

} // namespace
} // namespace zel::platform::posix
