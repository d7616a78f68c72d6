// Unattended runs: message boxes answered from the response file, progress windows and the
// application's start and end written to the transcript.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "framework/Answers.h"
#include "framework/Framework.h"
#include "framework/headless/ResponseFile.h"
#include "platform/Text.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::HasSubstr;

class HeadlessTest : public ::testing::Test {
protected:
  void Respond(const std::string& responses) { WriteFile(responses_, responses); }
  std::string Transcript() const { return ReadFile(responses_ + ".transcript"); }

  TempDir dir_;
  std::string responses_ = dir_.Path() + "/responses.txt";
  EnvGuard env_{{"ZELINPLG_RESPONSES", responses_},
                {"ZELINPLG_TRANSCRIPT", std::nullopt},
                {"QT_QPA_PLATFORM", "offscreen"}}; // a display must not win over the response file
  FreshBackend backend_;
};

TEST_F(HeadlessTest, ChosenWhenTheResponseFileIsNamed) { EXPECT_EQ(CurrentBackend(), Backend::kHeadless); }

TEST_F(HeadlessTest, AnswersMessageBoxesInOrderAndRecordsEachOne) {
  Respond("messagebox yes\nmessagebox retry\nmessagebox ok\n");
  EXPECT_EQ(MessageBox(kDesktop, L"Cancel?", L"Install", Buttons::kYesNo), Answer::kYes);
  EXPECT_EQ(MessageBox(kDesktop, L"No space", L"Install", Buttons::kRetryCancel), Answer::kRetry);
  EXPECT_EQ(MessageBox(kDesktop, L"C:\\Vantix\\MRI2924\\ZELINRES.DLL", L"ZELINRES.DLL", Buttons::kOk),
            Answer::kOk);
  EXPECT_EQ(Transcript(),
            "messagebox\n"
            "  owner: desktop\n  title: Install\n  text: Cancel?\n  buttons: yes no\n"
            "  answer: yes (response line 1)\n"
            "messagebox\n"
            "  owner: desktop\n  title: Install\n  text: No space\n  buttons: retry cancel\n"
            "  answer: retry (response line 2)\n"
            "messagebox\n"
            "  owner: desktop\n  title: ZELINRES.DLL\n  text: C:\\Vantix\\MRI2924\\ZELINRES.DLL\n"
            "  buttons: ok\n  answer: ok (response line 3)\n");
}

// A value's own line breaks give field lines of the same key; any other control or separator a
// reader could break a line at (a plug-in's name in a message) is written as an escape.
TEST_F(HeadlessTest, ShownTextCannotAddARecord) {
  Respond("messagebox ok\n");
  MessageBox(kDesktop, L"first\r\nsecond\nmessagebox", L"A\u2028messagebox\u0085\vB\tC", Buttons::kOk);
  EXPECT_EQ(Transcript(), "messagebox\n"
                          "  owner: desktop\n  title: A\\u2028messagebox\\x85\\x0BB\\tC\n"
                          "  text: first\n  text: second\n  text: messagebox\n"
                          "  buttons: ok\n  answer: ok (response line 1)\n");
}

TEST_F(HeadlessTest, ATextFragmentMustAppearInTheTitleOrText) {
  Respond("messagebox no cancel the plug-in\nmessagebox cancel disk SPACE\n");
  // The first line waits for the box it names; the box before it gets the default.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(kDesktop, L"Not enough disk space", L"Install", Buttons::kRetryCancel),
            Answer::kCancel);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(error, HasSubstr("response line 1 does not answer it"));
  EXPECT_EQ(
      MessageBox(kDesktop, L"Do you want to cancel the plug-in installation?", L"Install", Buttons::kYesNo),
      Answer::kNo);
  EXPECT_EQ(MessageBox(kDesktop, L"Not enough disk space", L"Install", Buttons::kRetryCancel),
            Answer::kCancel);
  EXPECT_THAT(Transcript(), HasSubstr("  answer: cancel (response line 2)\n"));
}

struct UnansweredCase {
  Buttons buttons;
  const char* responses;
  Answer expected;
  const char* reason;
};

TEST_F(HeadlessTest, AnUnansweredBoxGetsItsDefaultAndAnErrorInsteadOfWaiting) {
  const UnansweredCase cases[] = {
      {Buttons::kOk, "", Answer::kOk, "the response file has no messagebox line left"},
      {Buttons::kYesNo, "", Answer::kYes, "the response file has no messagebox line left"},
      // Retry would repeat the question forever in a run nobody watches.
      {Buttons::kRetryCancel, "", Answer::kCancel, "no messagebox line left"},
      {Buttons::kOk, "messagebox yes\n", Answer::kOk, "the box has no yes button"},
      {Buttons::kYesNo, "messagebox sure\n", Answer::kYes, "\"sure\" is not an answer"},
  };
  for (const UnansweredCase& c : cases) {
    Respond(c.responses);
    detail::ResetBackendForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(kDesktop, L"The text", L"The title", c.buttons), c.expected) << c.reason;
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(error, HasSubstr("no response for the message box \"The title\"")) << c.reason;
    EXPECT_THAT(error, HasSubstr(c.reason));
    EXPECT_THAT(error, HasSubstr("The text"));
    EXPECT_THAT(Transcript(), HasSubstr(text::ToUtf8(std::wstring(L"  answer: ") + AnswerName(c.expected) +
                                                     L" (default; ")))
        << c.reason;
  }
}

TEST_F(HeadlessTest, AMissingResponseFileStillAnswersAndSaysWhy) {
  EnvGuard missing{{"ZELINPLG_RESPONSES", dir_.Path() + "/absent.txt"}};
  detail::ResetBackendForTesting();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(kDesktop, L"t", L"T", Buttons::kRetryCancel), Answer::kCancel);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("cannot read the response file " + dir_.Path() + "/absent.txt"));
  EXPECT_THAT(ReadFile(dir_.Path() + "/absent.txt.transcript"), HasSubstr("answer: cancel (default;"));
}

// A response file or transcript that is no regular file would abort the run (a directory), block
// it (a pipe nobody writes or reads) or read without end (a device); one that is too large would
// fill the memory. Each is refused on standard error, and the run goes on as without it: every box
// gets its default answer.
TEST_F(HeadlessTest, OnlyARegularFileWithinTheLimitIsReadOrWritten) {
  const std::string directory = dir_.Path() + "/a-directory";
  const std::string pipe = dir_.Path() + "/a-pipe";
  const std::string large = dir_.Path() + "/large.txt";
  const std::string transcript = dir_.Path() + "/run.log";
  std::filesystem::create_directory(directory);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  WriteFile(large, "messagebox ok\n");
  std::filesystem::resize_file(large, headless::ResponseFile::kMaxBytes + 1);
  const struct {
    std::string responses;
    std::string transcript;
    std::string said;
  } cases[] = {
      {directory, transcript, "the response file " + directory + " is not a regular file"},
      {pipe, transcript, "the response file " + pipe + " is not a regular file"},
      {"/dev/zero", transcript, "the response file /dev/zero is not a regular file"},
      {large, transcript, "the response file " + large + " is larger than 16777216 bytes and is not read"},
      {responses_, pipe,
       "the transcript " + pipe +
           " is not a regular file (a directory, a pipe or a device); "
           "the run goes on without one"},
      {responses_, directory, "the transcript " + directory + " is not a regular file"},
  };
  Respond("messagebox ok\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    EnvGuard env{{"ZELINPLG_RESPONSES", c.responses}, {"ZELINPLG_TRANSCRIPT", c.transcript}};
    detail::ResetBackendForTesting();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(kDesktop, L"t", L"T", Buttons::kRetryCancel), Answer::kCancel);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.said));
  }
  detail::ResetBackendForTesting();
  EXPECT_FALSE(std::filesystem::is_regular_file(pipe)) << "nothing was made in the pipe's place";
  EXPECT_THAT(ReadFile(transcript), HasSubstr("answer: cancel (default;"));
}

TEST_F(HeadlessTest, TheTranscriptGoesWhereTheSecondVariableSays) {
  const std::string elsewhere = dir_.Path() + "/run.log";
  EnvGuard env{{"ZELINPLG_TRANSCRIPT", elsewhere}};
  detail::ResetBackendForTesting();
  Respond("messagebox ok\n");
  MessageBox(kDesktop, L"first line\r\nsecond line\n", L"T", Buttons::kOk);
  EXPECT_EQ(Transcript(), "");
  EXPECT_THAT(ReadFile(elsewhere),
              HasSubstr("  text: first line\n  text: second line\n  text:\n  buttons: ok\n"));
}

class HeadlessProgressTest : public HeadlessTest {
protected:
  void SetUp() override {
    ASSERT_NE(resources_.Library(), 0u);
    Respond("");
  }

  LoadedResources resources_;
};

TEST_F(HeadlessProgressTest, RecordsTheRangeStepsAndTextOfTheInstallWindow) {
  Respond("messagebox ok could not be installed\n");
  {
    ProgressWindow progress(122, 1020, 1022, kDesktop);
    EXPECT_TRUE(progress.IsCreated());
    progress.CenterWindow();
    progress.SetRange(0, 2);
    progress.SetStep(1);
    progress.StepIt();
    progress.SetText(L"Installing PLUGA...");
    EXPECT_EQ(MessageBox(progress.AsWindow(), L"PLUGA could not be installed", L"T", Buttons::kOk),
              Answer::kOk);
    progress.StepIt();
    progress.StepIt();
  }
  const std::vector<std::string> lines = Lines(Transcript());
  const std::vector<std::string> expected = {
      "progress 122 open",
      "  owner: desktop",
      "  title: Stratos Plug-in Installation",
      "progress 122 center",
      "progress 122 range 0 2",
      "progress 122 step 1",
      "progress 122 stepit position 1",
      "progress 122 text",
      "  text: Installing PLUGA...",
      "messagebox",
      "  owner: dialog 122",
      "  title: T",
      "  text: PLUGA could not be installed",
      "  buttons: ok",
      "  answer: ok (response line 1)",
      "progress 122 stepit position 2",
      "progress 122 stepit position 1", // past the end the bar starts over, keeping the overshoot
      "progress 122 close",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(HeadlessProgressTest, AWindowWithoutItsTemplateOrBarIsNotCreated) {
  struct Case {
    std::uint32_t dialog, bar, text;
    const char* problem;
  } cases[] = {
      {130, 1000, 0, "the resource module has no dialog 130"},
      {109, 1020, 0, "dialog 109 has no progress bar 1020"},
      {122, 1022, 0, "dialog 122 has no progress bar 1022"}, // 1022 is the text line
      {122, 1020, 1023, "dialog 122 has no control 1023"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    ProgressWindow progress(c.dialog, c.bar, c.text, kDesktop);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr(c.problem));
    EXPECT_FALSE(progress.IsCreated());
    progress.SetRange(0, 3);
    progress.StepIt();
    EXPECT_THAT(Transcript(), HasSubstr(std::string("  error: ") + c.problem + "\n"));
  }
  EXPECT_THAT(Transcript(), ::testing::Not(HasSubstr("range")));
}

class CountingApp : public Application {
public:
  explicit CountingApp(bool init) : init_(init) {}
  bool InitInstance() override {
    ++initCalls;
    MessageBox(kDesktop, L"Hello", L"App", Buttons::kOk);
    return init_;
  }
  int ExitInstance() override {
    ++exitCalls;
    return 0;
  }
  int initCalls = 0, exitCalls = 0;

private:
  bool init_;
};

TEST_F(HeadlessTest, RunCallsExitAfterAFailedStartAndRecordsTheRun) {
  Respond("messagebox ok\nmessagebox yes\n");
  CountingApp app(false);
  char name[] = "/opt/bin/zelinplg";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fw::Run(app, 1, argv), 0);
  EXPECT_EQ(app.initCalls, 1);
  EXPECT_EQ(app.exitCalls, 1);
  // The unused answer is worth a warning: the run did not go the way its author expected.
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("zelinplg: response line 2 was not used: messagebox yes"));
  const std::string transcript = Transcript();
  EXPECT_EQ(transcript.rfind("application start\nmessagebox\n", 0), 0u) << transcript;
  EXPECT_THAT(transcript, HasSubstr("unused response line 2\n  text: messagebox yes\n"
                                    "application exit 0\n  init: false\n"));
}

// An exception from the application ends the run with a word on standard error and an exit code
// of its own, never with an abort; the transcript still records the end.
TEST_F(HeadlessTest, AnExceptionEndsTheRunWithItsOwnExitCode) {
  class ThrowingApp : public Application {
  public:
    bool InitInstance() override { throw std::runtime_error("no memory left for the catalogue"); }
    int ExitInstance() override { return 0; }
  } app;
  char name[] = "zelinplg";
  char* argv[] = {name, nullptr};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fw::Run(app, 1, argv), kExitUnexpectedError);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("zelinplg: the run ended on an unexpected error: no memory left for the catalogue"));
  EXPECT_THAT(Transcript(), HasSubstr("application exit 3\n  init: false\n"));
}

} // namespace
} // namespace zel::fw
