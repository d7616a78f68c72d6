// zelunpla.dll loaded as the tool loads it: its DspSharehostSignon shows the framework's sign-on
// dialog of the loading process (answered here by a response file), leaves NUL-terminated entries
// of the ANSI code page in the 10-byte buffers, always sets the flag, and asks again, with a
// reason, for an entry that does not fit or does not convert.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

using SignonProcedure = std::int32_t (*)(void*, char*, char*, char*, std::int32_t*);
using Buffer = std::array<char, 10>;

Buffer Bytes(const std::string& text) {
  Buffer buffer{};
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size()));
  return buffer;
}

struct Case {
  const char* name;
  std::string responses;
  Buffer userBefore;     // what the caller's user buffer holds before the call
  std::int32_t result;   // 0 signed on
  Buffer user, password; // the buffers after the call
  std::int32_t flag;
  std::vector<std::string> transcript; // pieces of the transcript, in order
};

const std::string kTooLong = "The user ID must be at most 9 characters of code page 1252.";
const std::string kBadPassword = "The password must be at most 9 characters of code page 1252.";

const Case kCases[] = {
    {"SignedOn",
     "signon TARNUSER Tarn-9\n",
     Bytes(""),
     0,
     Bytes("TARNUSER"),
     Bytes("Tarn-9"),
     0,
     {"system: \\\\SYSTEM1\n", "entered password: ********\n"}},
    // The default password leaves the password buffer empty, whatever it held before.
    {"DefaultPassword",
     "signon TARNUSER /default\n",
     Bytes("OLDUSER"),
     0,
     Bytes("TARNUSER"),
     Bytes(""),
     1,
     {"user: OLDUSER\n", "entered password: default\n"}},
    // Nine characters of the code page fit (é is one byte in 1252); ten do not.
    {"TooLongThenFits",
     "signon TENCHARSXX pw\nsignon \xC3\xA9"
     "12345678 pw\n",
     Bytes(""),
     0,
     Bytes("\xE9"
           "12345678"),
     Bytes("pw"),
     0,
     {"entered user: TENCHARSXX\n", "reason: " + kTooLong + "\n"}},
    // A character the code page lacks would change the password: asked again, then cancelled.
    {"UnconvertibleThenCancelled",
     "signon TARNUSER \xCE\xA9mega\nsignon cancel\n",
     Bytes("KEPT"),
     1,
     Bytes("KEPT"),
     Bytes(""),
     0,
     {"reason: " + kBadPassword + "\n", "answer: cancel (response line 2)\n"}},
    // No line left is a cancel.
    {"NoAnswer", "", Bytes(""), 1, Bytes(""), Bytes(""), 0, {"answer: cancel (default; "}},
    // A user buffer without a terminator shows its 10 bytes and no more.
    {"UnterminatedUserShown",
     "signon cancel\n",
     Bytes("ABCDEFGHIJKLMNOP"),
     1,
     Bytes("ABCDEFGHIJ"),
     Bytes(""),
     0,
     {"user: ABCDEFGHIJ\n"}},
};

class ZelunplaTest : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    const fs::path system = fs::path(root_.Path()) / "drive_c" / "Windows" / "System32";
    fs::create_directories(system);
    fs::create_symlink(fs::path(ZEL_BIN_DIR) / "zelunpla.dll", system / "zelunpla.dll");
    library_ = LoadLibrary(L"C:\\Windows\\System32\\zelunpla.dll");
    ASSERT_NE(library_, 0u);
    signon_ =
        reinterpret_cast<SignonProcedure>(platform::Sys().getProcAddress(library_, "DspSharehostSignon"));
    ASSERT_NE(signon_, nullptr);
  }
  void TearDown() override { FreeLibrary(library_); }

  std::string Transcript() const { return ReadFile(responses_ + ".transcript"); }

  TempDir root_;
  platform::posix::PosixPlatform platform_{root_.Path()};
  platform::PlatformOverride override_{platform_};
  std::string responses_ = root_.Path() + "/responses.txt";
  EnvGuard env_{{"ZELINPLG_RESPONSES", responses_}, {"ZELINPLG_TRANSCRIPT", std::nullopt}};
  FreshBackend backend_;
  std::uintptr_t library_ = 0;
  SignonProcedure signon_ = nullptr;
};

TEST_P(ZelunplaTest, FillsTheBuffersOrAsksAgain) {
  const Case& c = GetParam();
  WriteFile(responses_, c.responses);
  char systemName[] = "\\\\SYSTEM1";
  Buffer user = c.userBefore, password = Bytes("STALEPW");
  std::int32_t flag = 7;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(signon_(nullptr, systemName, user.data(), password.data(), &flag), c.result);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(flag, c.flag);
  EXPECT_EQ(user, c.user);
  if (c.result == 0) {
    EXPECT_EQ(password, c.password);
  }
  // The library's dialog went through this process's framework: its back end exists here now.
  EXPECT_NE(detail::ExistingBackend(), nullptr) << "the library used a framework of its own";
  const std::string transcript = Transcript();
  std::size_t at = 0;
  for (const std::string& piece : c.transcript) {
    at = transcript.find(piece, at);
    EXPECT_NE(at, std::string::npos) << piece << "\nin\n" << transcript;
  }
  for (const char* secret : {"Tarn-9", "mega", "pw\n"}) {
    EXPECT_THAT(transcript, Not(HasSubstr(secret)));
    EXPECT_THAT(error, Not(HasSubstr(secret)));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZelunplaTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

} // namespace
} // namespace zel::fw
