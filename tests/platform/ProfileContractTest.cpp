// The private-profile calls on a machine of their own, run for each back end: which file a name
// means, the answers for missing and unusable files, that a change on disk is seen at once, and
// that every write is in the file when the call returns. Last, what the POSIX back end alone
// promises besides: the parsed file is kept, the machine's code page is read from its registry,
// and a special file never hangs a call.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Text.h"
#include "tests/platform/ContractMachine.h"

namespace zel::platform {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

class ProfileContract : public ::testing::TestWithParam<zel::test::ContractBackend> {
protected:
  void SetUp() override {
    machine_ = GetParam().make();
    fs::create_directories(Host("Windows"));
    fs::create_directories(Host("dir"));
    // A file a write creates in the Windows directory, which may be the system's own.
    fs::remove(Host("Windows/bare.ini"));
    Put("Windows/app.ini", "[s]\r\nk=windows\r\n");
    Put("app.ini", "[s]\r\nk=current\r\n");
    Put("dir/app.ini", "[s]\r\nk=dir\r\n");
  }

  // Host path of a name below C:\ ('/' separated); "Windows/..." is below the Windows directory.
  fs::path Host(const std::string& below) const {
    std::wstring path = L"C:\\" + text::FromUtf8(below);
    if (below.rfind("Windows", 0) == 0) path = P().windowsDirectory() + text::FromUtf8(below.substr(7));
    for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
    return machine_->HostPath(path);
  }
  void Put(const std::string& below, const std::string& bytes) const {
    std::ofstream(Host(below), std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string Contents(const std::string& below) const {
    std::ifstream in(Host(below), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  struct Read {
    std::wstring text;
    std::uint32_t result;
    ErrorCode error;
  };
  Read Get(const std::wstring& file, const wchar_t* section = L"s", const wchar_t* key = L"k",
           const wchar_t* def = L"def", std::uint32_t size = 260) {
    std::vector<wchar_t> buffer(size + 1, L'#');
    ErrorCode error = 12345;
    std::uint32_t result = P().getProfileString(section, key, def, buffer.data(), size, file, &error);
    return {std::wstring(buffer.data(), std::min<std::size_t>(result, size)), result, error};
  }
  bool Write(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* value,
             ErrorCode& error) {
    error = 12345;
    return P().writeProfileString(section, key, value, file, &error);
  }

  Platform& P() const { return machine_->Sys(); }
  bool LeavesOut(std::string_view call, std::wstring_view input) const {
    return zel::test::LeavesOut(*machine_, call, input);
  }

  std::unique_ptr<zel::test::ContractMachine> machine_;
};

TEST_P(ProfileContract, WhichFileANameReads) {
  struct Case {
    std::wstring file;
    std::wstring text;
    std::uint32_t result;
    ErrorCode error;
  };
  const std::wstring tooLong = std::wstring(245, L'x') + L".ini"; // C:\Windows\ + 249 = 260
  const std::vector<Case> cases = {
      {L"app.ini", L"windows", 7, 0}, // a bare name lives in the Windows directory
      {L"APP.INI", L"windows", 7, 0},
      {L".\\app.ini", L"current", 7, 0}, // with a directory part it is relative to the current one
      {L"C:\\dir\\app.ini", L"dir", 3, 0},
      {L"c:/DIR/App.Ini", L"dir", 3, 0},
      {L"missing.ini", L"def", 3, 2},
      {L"C:\\dir\\missing.ini", L"def", 3, 2},
      {L"C:\\nodir\\x.ini", L"def", 3, 3},
      {L"", L"", 0, 5},
      {L".", L"", 0, 5},
      {L"..", L"", 0, 5},
      {L"C:\\dir", L"", 0, 5},
      {L"C:\\dir\\", L"", 0, 5},
      {L"C:\\", L"", 0, 5},
      {L"*", L"", 0, 123},
      {L"?", L"", 0, 123},
      {L"C:\\dir\\*.ini", L"", 0, 123},
      {L"C:\\C:\\", L"", 0, 123},
      {tooLong, L"", 0, 3},
  };
  for (const auto& c : cases) {
    if (LeavesOut("getProfileString", c.file == tooLong ? L"a path longer than MAX_PATH" : c.file)) continue;
    SCOPED_TRACE(text::ToUtf8(c.file));
    Read r = Get(c.file);
    EXPECT_EQ(c.text, r.text);
    EXPECT_EQ(c.result, r.result);
    EXPECT_EQ(c.error, r.error);
  }
  // The same names for the section reader.
  wchar_t buffer[64];
  ErrorCode error = 0;
  EXPECT_EQ(0u, P().getProfileSection(L"s", buffer, 64, L"missing.ini", &error));
  EXPECT_EQ(2u, error);
  EXPECT_EQ(0u, P().getProfileSection(L"s", buffer, 64, L"C:\\dir", &error));
  EXPECT_EQ(5u, error);
  EXPECT_EQ(0u, P().getProfileSection(nullptr, buffer, 64, L"app.ini", &error));
  EXPECT_EQ(87u, error);
  EXPECT_EQ(6u, P().getProfileSection(L"S", buffer, 64, L"C:\\dir\\app.ini", &error));
  EXPECT_EQ(L"k=dir\0\0"s, std::wstring(buffer, 7));
  EXPECT_EQ(0u, error);
  EXPECT_FALSE(fs::exists(Host("Windows/missing.ini"))) << "a read never creates the file";
}

TEST_P(ProfileContract, CallersBuffersOf260And512Characters) {
  Put("dir/long.ini", "[s]\r\nk=" + std::string(600, 'v') + "\r\n");
  Read value = Get(L"C:\\dir\\long.ini");
  EXPECT_EQ(259u, value.result);
  if (!LeavesOut("getProfileString", L"a value longer than the buffer")) {
    EXPECT_EQ(234u, value.error);
  }
  std::vector<wchar_t> buffer(512, L'#');
  ErrorCode error = 0;
  EXPECT_EQ(510u, P().getProfileSection(L"s", buffer.data(), 512, L"C:\\dir\\long.ini", &error));
  EXPECT_EQ(L'\0', buffer[510]);
  EXPECT_EQ(L'\0', buffer[511]);
}

TEST_P(ProfileContract, WhatAWriteDoesWithAName) {
  struct Case {
    std::wstring file;
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
    bool ok;
    ErrorCode error;
    std::string created; // below C:\ ; empty when nothing may appear
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {L"C:\\dir\\new.ini", L"s", L"k", L"v", true, 2, "dir/new.ini", "[s]\r\nk=v\r\n"},
      {L"C:\\dir\\app.ini", L"s", L"k", L"v", true, 0, "dir/app.ini", "[s]\r\nk=v\r\n"},
      {L"bare.ini", L"s", L"k", L"v", true, 2, "Windows/bare.ini", "[s]\r\nk=v\r\n"},
      {L"C:\\dir\\gone.ini", L"s", L"k", nullptr, true, 2, "dir/gone.ini", ""},
      {L"C:\\dir\\gone2.ini", L"s", nullptr, nullptr, true, 2, "dir/gone2.ini", ""},
      {L"C:\\nodir\\x.ini", L"s", L"k", L"v", false, 3, "", ""},
      {L"C:\\dir\\nosec.ini", nullptr, L"k", L"v", false, 2, "", ""},
      {L"", L"s", L"k", L"v", false, 5, "", ""},
      {L".", L"s", L"k", L"v", false, 5, "", ""},
      {L"C:\\dir", L"s", L"k", L"v", false, 5, "", ""},
      {L"C:\\dir\\*.ini", L"s", L"k", L"v", false, 123, "", ""},
  };
  for (const auto& c : cases) {
    if (LeavesOut("writeProfileString", c.file)) continue;
    SCOPED_TRACE(text::ToUtf8(c.file));
    ErrorCode error = 0;
    EXPECT_EQ(c.ok, Write(c.file, c.section, c.key, c.value, error));
    EXPECT_EQ(c.error, error);
    if (!c.created.empty()) {
      EXPECT_TRUE(fs::is_regular_file(Host(c.created)));
      EXPECT_EQ(c.bytes, Contents(c.created));
    }
  }
  EXPECT_FALSE(fs::exists(Host("nodir")));
  EXPECT_FALSE(fs::exists(Host("dir/nosec.ini")));
}

TEST_P(ProfileContract, QuotesOfAValueAndCharactersTheCodePageLacks) {
  Put("dir/q.ini", "[s]\r\nk1 =  \"  two blanks  \"  \r\nk2='it''s'\r\nk3=\"mixed'\r\n");
  // One outer pair of the same quote goes; what is inside stays as it is.
  if (!LeavesOut("getProfileString", L"(blanks inside quotes)")) {
    EXPECT_EQ(L"  two blanks  ", Get(L"C:\\dir\\q.ini", L"s", L"k1").text);
  }
  EXPECT_EQ(L"it''s", Get(L"C:\\dir\\q.ini", L"s", L"k2").text);
  EXPECT_EQ(L"\"mixed'", Get(L"C:\\dir\\q.ini", L"s", L"k3").text);

  // A new file is written in the ANSI code page, '?' for what it has no byte for.
  if (P().ansiCodePage() != 1252 || LeavesOut("writeProfileString", L"(a character the code page lacks)"))
    return;
  ErrorCode error = 0;
  ASSERT_TRUE(Write(L"C:\\dir\\omega.ini", L"s", L"k", L"Caf\u00e9 \u03a9", error));
  EXPECT_EQ("[s]\r\nk=Caf\xE9 ?\r\n", Contents("dir/omega.ini"));
}

TEST_P(ProfileContract, FlushCallAnswersFalseAndCreatesNothing) {
  if (LeavesOut("writeProfileString", L"(flush)")) return;
  ErrorCode error = 0;
  EXPECT_FALSE(Write(L"C:\\dir\\flush.ini", nullptr, nullptr, nullptr, error));
  EXPECT_EQ(0u, error);
  EXPECT_FALSE(fs::exists(Host("dir/flush.ini")));
  EXPECT_EQ(L"dir", Get(L"C:\\dir\\app.ini").text) << "reads go on after a flush";
}

TEST_P(ProfileContract, EveryWriteIsInTheFileWhenTheCallReturns) {
  if (LeavesOut("writeProfileString", L"(edit in place)")) return;
  Put("dir/w.ini", "; keep me\n[s]\nold=1\n");
  ErrorCode error = 0;
  ASSERT_TRUE(Write(L"C:\\dir\\w.ini", L"s", L"k", L"1", error));
  EXPECT_EQ("; keep me\n[s]\nold=1\nk=1\r\n", Contents("dir/w.ini"));
  ASSERT_TRUE(Write(L"C:\\dir\\w.ini", L"t", L"k", L"2", error));
  EXPECT_EQ("; keep me\n[s]\nold=1\nk=1\r\n[t]\r\nk=2\r\n", Contents("dir/w.ini"));
  ASSERT_TRUE(Write(L"C:\\dir\\w.ini", L"s", L"old", nullptr, error));
  EXPECT_EQ("; keep me\n[s]\nk=1\r\n[t]\r\nk=2\r\n", Contents("dir/w.ini"));
  ASSERT_TRUE(Write(L"C:\\dir\\w.ini", L"S", nullptr, nullptr, error));
  EXPECT_EQ("; keep me\n[t]\r\nk=2\r\n", Contents("dir/w.ini"));
  EXPECT_EQ(L"2", Get(L"C:\\dir\\w.ini", L"t").text);
}

TEST_P(ProfileContract, AChangeOnDiskByAnyoneIsSeenAtOnce) {
  // Same size and, where the kernel stamps files with a coarse clock, often the same stamps:
  // only the content differs.
  if (!LeavesOut("getProfileString", L"(a rewrite of the same size)")) {
    for (const char* value : {"dir", "DIR", "Dir", "dIr", "diR", "DIr", "dIR", "DiR", "dir", "DIR"}) {
      Put("dir/app.ini", "[s]\r\nk="s + value + "\r\n");
      EXPECT_EQ(text::FromUtf8(value), Get(L"C:\\dir\\app.ini").text);
    }
  }
  Put("dir/app.ini", "[s]\r\nk=longer value\r\n");
  EXPECT_EQ(L"longer value", Get(L"C:\\dir\\app.ini").text);
  // Replaced by another file (a new inode).
  Put("dir/other.ini", "[s]\r\nk=renamed\r\n");
  fs::rename(Host("dir/other.ini"), Host("dir/app.ini"));
  EXPECT_EQ(L"renamed", Get(L"C:\\dir\\app.ini").text);
  fs::remove(Host("dir/app.ini"));
  Read gone = Get(L"C:\\dir\\app.ini");
  EXPECT_EQ(L"def", gone.text);
  EXPECT_EQ(2u, gone.error);

  // A write edits what is on disk now, not what was read before.
  ErrorCode error = 0;
  ASSERT_TRUE(Write(L"C:\\dir\\app.ini", L"s", L"a", L"1", error));
  Put("dir/app.ini", "[s]\r\na=1\r\nx=other\r\n");
  ASSERT_TRUE(Write(L"C:\\dir\\app.ini", L"s", L"b", L"2", error));
  EXPECT_EQ("[s]\r\na=1\r\nx=other\r\nb=2\r\n", Contents("dir/app.ini"));
}

INSTANTIATE_TEST_SUITE_P(Backends, ProfileContract, ::testing::ValuesIn(zel::test::ContractBackends()),
                         zel::test::ContractBackendName);

#if !defined(_WIN32)
// The POSIX back end alone: a Windows process takes its code page when it starts and keeps no
// parsed file between calls.
using PosixProfile = ProfileContract;

// Bytes this process has read so far (Linux task I/O accounting), or -1 when not available.
long long BytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  return -1;
}

TEST_P(PosixProfile, ManyKeysOfOneFileReadItOnce) {
  std::ostringstream ini;
  ini << "[s]\r\n";
  for (int i = 0; i < 20000; ++i) ini << "key" << i << "=" << std::string(40, 'v') << i << "\r\n";
  const std::string bytes = ini.str();
  Put("dir/big.ini", bytes);
  // Let the kernel clock pass the file's stamps, so that they alone can prove it unchanged.
  struct stat st {};
  ASSERT_EQ(0, ::stat(Host("dir/big.ini").c_str(), &st));
  for (int i = 0; i < 1000; ++i) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_ctim.tv_sec ||
        (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const long long before = BytesReadByProcess();
  if (before < 0) GTEST_SKIP() << "no /proc/self/io";
  for (int i = 0; i < 200; ++i) {
    const std::wstring key = L"key" + std::to_wstring(i * 100);
    ASSERT_EQ(std::wstring(40, L'v') + std::to_wstring(i * 100),
              Get(L"C:\\dir\\big.ini", L"s", key.c_str()).text);
  }
  const long long read = BytesReadByProcess() - before;
  EXPECT_LT(read, static_cast<long long>(bytes.size()) * 3) << "200 lookups read " << read << " bytes";
}

TEST_P(PosixProfile, NewFilesUseTheMachinesAnsiCodePage) {
  RegKey key = 0;
  ASSERT_EQ(0u, P().regCreateKey(kHkeyLocalMachine, L"System\\CurrentControlSet\\Control\\Nls\\CodePage",
                                 kKeyAllAccess, key, nullptr));
  auto data = text::ToUtf16Le(std::wstring(L"1251") + L'\0');
  ASSERT_EQ(0u, P().regSetValue(key, L"ACP", kRegSz, data));
  EXPECT_EQ(P().regCloseKey(key), 0u);
  ErrorCode error = 0;
  ASSERT_TRUE(Write(L"C:\\dir\\cyr.ini", L"\u0421", L"k", L"\u041F\u0440\u0438 \u20AC \u2764", error));
  EXPECT_EQ("[\xD1]\r\nk=\xCF\xF0\xE8 \x88 ?\r\n", Contents("dir/cyr.ini"));
  EXPECT_EQ(L"\u041F\u0440\u0438 \u20AC ?", Get(L"C:\\dir\\cyr.ini", L"\u0441").text);
}

TEST_P(PosixProfile, SomethingOtherThanAFileNeverHangsTheCall) {
  ASSERT_EQ(0, ::mkfifo(Host("dir/fifo.ini").c_str(), 0666));
  Read r = Get(L"C:\\dir\\fifo.ini");
  EXPECT_EQ(0u, r.result);
  EXPECT_EQ(5u, r.error);
  ErrorCode error = 0;
  EXPECT_FALSE(Write(L"C:\\dir\\fifo.ini", L"s", L"k", L"v", error));
  EXPECT_EQ(5u, error);
}

INSTANTIATE_TEST_SUITE_P(Backends, PosixProfile, ::testing::ValuesIn(zel::test::ContractBackends()),
                         zel::test::ContractBackendName);
#endif

} // namespace
} // namespace zel::platform
