// Which back end a process gets, and what a window does when there is none.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::HasSubstr;

// One environment per row: a null field unsets the variable, while an empty string sets it to "".
struct SelectionCase {
  const char* responses;
  const char* qpa;
  const char* display;
  const char* wayland;
  Backend expected;
};

// The rows show that a non-empty response file wins even with every display set, and that an empty
// one counts as none. Any one non-empty display variable gives a window, and empty variables give
// no back end.
TEST(BackendSelectionTest, TheResponseFileWinsThenAnyDisplay) {
  const SelectionCase cases[] = {
      {"/tmp/r.txt", "offscreen", ":0", "wayland-0", Backend::kHeadless},
      {"/tmp/r.txt", nullptr, nullptr, nullptr, Backend::kHeadless},
      {"", "offscreen", nullptr, nullptr, Backend::kWindow},
      {nullptr, nullptr, ":0", nullptr, Backend::kWindow},
      {nullptr, nullptr, nullptr, "wayland-0", Backend::kWindow},
      {"", "", "", "", Backend::kNone},
      {nullptr, nullptr, nullptr, nullptr, Backend::kNone},
  };
  auto value = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
  for (const SelectionCase& c : cases) {
    // The guard is declared before FreshBackend, so the back end is chosen from this row's
    // variables and reset again before they are put back.
    EnvGuard env{{"ZELINPLG_RESPONSES", value(c.responses)},
                 {"QT_QPA_PLATFORM", value(c.qpa)},
                 {"DISPLAY", value(c.display)},
                 {"WAYLAND_DISPLAY", value(c.wayland)}};
    FreshBackend fresh;
    EXPECT_EQ(CurrentBackend(), c.expected)
        << (c.responses ? c.responses : "-") << " " << (c.qpa ? c.qpa : "-") << " "
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-");
  }
}

TEST(BackendSelectionTest, WithoutDisplayOrResponseFileAWindowExplainsWhatItNeeds) {
  EnvGuard env = NoDisplay();
  env.Set("ZELINPLG_RESPONSES", std::nullopt);
  FreshBackend fresh;
  ASSERT_EQ(CurrentBackend(), Backend::kNone);

  ::testing::internal::CaptureStderr();
  // Without a back end the boxes print to stderr and answer at once: OK for an OK box and Cancel
  // for Retry/Cancel, so a retry loop ends.
  EXPECT_EQ(
      MessageBox(kDesktop, L"The installation path is not available.", L"Plugins install", Buttons::kOk),
      Answer::kOk);
  EXPECT_EQ(MessageBox(kDesktop, L"Disk full", L"T", Buttons::kRetryCancel), Answer::kCancel);
  std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(error, HasSubstr("needs a display"));
  EXPECT_THAT(error, HasSubstr("ZELINPLG_RESPONSES"));
  EXPECT_THAT(error, HasSubstr("The installation path is not available."));

  ::testing::internal::CaptureStderr();
  // The progress window is never created, yet StepIt can still be called, and the dialog id that
  // could not be shown is printed.
  ProgressWindow progress(109, 1000, 0, kDesktop);
  EXPECT_FALSE(progress.IsCreated());
  progress.StepIt();
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("cannot show dialog 109"));
  EXPECT_EQ(CurrentBackend(), Backend::kNone);
}

} // namespace
} // namespace zel::fw
