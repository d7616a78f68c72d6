// The credential prompt of a headless run: "signon" response lines answer it in order, the
// transcript records what the dialog showed and the entries, and no password ever reaches the
// transcript or standard error, not even from a line that was never used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::HasSubstr;
using ::testing::Not;

// The tests check that this password text never appears in the transcript or on standard error.
constexpr char kSecret[] = "Tarn-Secret-9";

class SignonPromptTest : public ::testing::Test {
protected:
  // Writes the response file that env_ points ZELINPLG_RESPONSES at.
  void Respond(const std::string& responses) { WriteFile(responses_, responses); }
  // The tests read the transcript from the response file's path with ".transcript" appended, while
  // ZELINPLG_TRANSCRIPT is unset.
  std::string Transcript() const { return ReadFile(responses_ + ".transcript"); }
  // Each prompt names \\SYSTEM1 and a maximum length of 9. The user and reason default to empty;
  // an empty user is recorded as a bare "user:", and a reason line appears only when a reason is
  // given.
  CredentialPrompt Prompt(const std::wstring& user = L"", const std::wstring& reason = L"") {
    CredentialPrompt prompt;
    prompt.systemName = L"\\\\SYSTEM1";
    prompt.user = user;
    prompt.reason = reason;
    prompt.maxLength = 9;
    return prompt;
  }

  TempDir dir_;
  // Members are constructed in declaration order. dir_ exists before its path is used here, and
  // env_ sets the variables before backend_ is constructed.
  std::string responses_ = dir_.Path() + "/responses.txt";
  EnvGuard env_{{"ZELINPLG_RESPONSES", responses_}, {"ZELINPLG_TRANSCRIPT", std::nullopt}};
  FreshBackend backend_;
};

TEST_F(SignonPromptTest, LinesAnswerInOrderAndTheTranscriptMasksThePassword) {
  Respond(std::string("# sign-on\nsignon TARNUSER ") + kSecret +
          "\nSIGNON tarnuser /Default\n"
          "signon BOSS two  words \nsignon cancel\n");
  Credentials answer;
  ASSERT_TRUE(PromptForCredentials(kDesktop, Prompt(), answer));
  EXPECT_EQ(answer.user, L"TARNUSER");
  EXPECT_EQ(answer.password, L"Tarn-Secret-9");
  EXPECT_FALSE(answer.useDefaultPassword);

  ASSERT_TRUE(PromptForCredentials(kDesktop, Prompt(L"TARNUSER", L"Sign on again."), answer));
  EXPECT_EQ(answer.user, L"tarnuser");
  EXPECT_EQ(answer.password, L"");
  EXPECT_TRUE(answer.useDefaultPassword);

  ASSERT_TRUE(PromptForCredentials(kDesktop, Prompt(), answer));
  EXPECT_EQ(answer.password, L"two  words"); // inner blanks are the password's
  // The fourth prompt takes "signon cancel", so the call returns false.
  EXPECT_FALSE(PromptForCredentials(kDesktop, Prompt(), answer));

  // Passwords of different lengths are both shown as eight asterisks, so the transcript gives away
  // neither text nor length.
  EXPECT_EQ(Transcript(),
            "signon\n  owner: desktop\n  system: \\\\SYSTEM1\n  user:\n  default password: no\n"
            "  answer: ok (response line 2)\n  entered user: TARNUSER\n  entered password: ********\n"
            "signon\n  owner: desktop\n  system: \\\\SYSTEM1\n  user: TARNUSER\n  default password: no\n"
            "  reason: Sign on again.\n"
            "  answer: ok (response line 3)\n  entered user: tarnuser\n  entered password: default\n"
            "signon\n  owner: desktop\n  system: \\\\SYSTEM1\n  user:\n  default password: no\n"
            "  answer: ok (response line 4)\n  entered user: BOSS\n  entered password: ********\n"
            "signon\n  owner: desktop\n  system: \\\\SYSTEM1\n  user:\n  default password: no\n"
            "  answer: cancel (response line 5)\n");
}

// A line that answers nothing, and a dialog without a line, are cancelled with a report; the
// malformed and the unused lines are reported at the end without their passwords.
TEST_F(SignonPromptTest, WithoutAnAnswerTheDialogIsCancelledAndNoPasswordIsReported) {
  Respond(std::string("signon lonely\nsignon ALICE ") + kSecret + "\n");
  // The prompt runs inside an Application started by fw::Run. The test expects the unused-line
  // report on standard error from that run.
  struct App : Application {
    bool InitInstance() override {
      Credentials answer;
      CredentialPrompt prompt;
      prompt.systemName = L"\\\\SYSTEM1";
      result = PromptForCredentials(kDesktop, prompt, answer);
      return true;
    }
    int ExitInstance() override { return 0; }
    bool result = true;
  } app;
  char name[] = "zelinplg";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fw::Run(app, 1, argv), 0);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(app.result);
  const std::string transcript = Transcript();
  EXPECT_THAT(transcript, HasSubstr("  answer: cancel (default; response line 1 does not answer it: a signon "
                                    "line needs a user and a password, /default or cancel)\n"));
  EXPECT_THAT(transcript, HasSubstr("unused response line 2\n  text: signon ALICE ********\n"));
  EXPECT_THAT(error, HasSubstr("no response for the sign-on dialog of \\\\SYSTEM1"));
  EXPECT_THAT(error, HasSubstr("response line 2 was not used: signon ALICE ********"));
  EXPECT_THAT(transcript, Not(HasSubstr(kSecret)));
  EXPECT_THAT(error, Not(HasSubstr(kSecret)));
}

TEST_F(SignonPromptTest, WithoutDisplayOrResponsesTheDialogIsCancelled) {
  // With neither responses nor a display, the reset backend is chosen again under these variables.
  // The prompt then fails and reports that it cannot be shown.
  EnvGuard none{{"ZELINPLG_RESPONSES", std::nullopt}};
  EnvGuard noDisplay = NoDisplay();
  detail::ResetBackendForTesting();
  Credentials answer;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(PromptForCredentials(kDesktop, Prompt(), answer));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("cannot show the sign-on dialog for \\\\SYSTEM1"));
}

} // namespace
} // namespace zel::fw
