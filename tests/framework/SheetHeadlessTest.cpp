// The wizard in a headless run: pages and actions in the transcript, the response file's wizard
// lines, and what happens when they run out or do not fit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"
#include "tests/framework/SheetTestPages.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Each test gets a temporary response file that ZELINPLG_RESPONSES points at, with
// ZELINPLG_TRANSCRIPT unset. Members are built in declaration order, so dir_ exists before
// responses_ takes its path, and the environment is set before backend_ and the wizard are made.
class SheetHeadlessTest : public ::testing::Test {
protected:
  void Respond(const std::string& responses) { WriteFile(responses_, responses); }
  // With ZELINPLG_TRANSCRIPT unset, the transcript is read from next to the response file, under
  // its name with .transcript added.
  std::string Transcript() const { return ReadFile(responses_ + ".transcript"); }
  // Runs the wizard and returns what it wrote to standard error.
  std::string Run(int expected) {
    ::testing::internal::CaptureStderr();
    // The result is checked here, so the stderr capture always ends and the caller gets only the
    // captured text.
    EXPECT_EQ(wizard_.sheet.DoModal(), expected);
    return ::testing::internal::GetCapturedStderr();
  }

  TempDir dir_;
  std::string responses_ = dir_.Path() + "/responses.txt";
  EnvGuard env_{{"ZELINPLG_RESPONSES", responses_}, {"ZELINPLG_TRANSCRIPT", std::nullopt}};
  FreshBackend backend_;
  LoadedResources resources_;
  ThreePageWizard wizard_;
};

TEST_F(SheetHeadlessTest, RecordsEachPageAsShownAndEveryActionAndNotification) {
  Respond("wizard press next\n"
          "wizard check norvik.gamma\n"
          "wizard uncheck NORVIK.BETA\n"
          "wizard press next\n"
          "wizard press finish\n");
  EXPECT_EQ(Run(ID_WIZFINISH), "");
  // Each shown page is dumped in full, each check change dumps the page again as an update, and
  // every action names the response line it came from. Edit 1024 goes 20, 50, 30 as GAMMA's 30 is
  // added and BETA's 20 taken away.
  EXPECT_EQ(
      Transcript(),
      "wizard open\n"
      "  owner: desktop\n"
      "  title: Stratos Plug-in Installation\n"
      "  layout: left to right\n"
      "  page: 121\n  page: 112\n  page: 120\n"
      "wizard page 121\n"
      "  title: Plug-ins That Cannot Be Installed\n"
      "  label 1016: The plug-ins below cannot be installed on this PC.\n"
      "  edit 1015: Cannot install: PLUGX\n"
      "  edit 1015: Missing parts:\n"
      "  edit 1015:   Vantix Core Services\n"
      "  enabled: next cancel help\n"
      "wizard press next\n"
      "  from: response line 1\n"
      "wizard page 112\n"
      "  title: Stratos Plug-in Installation\n"
      "  label 1013: Check each plug-in that you want to have on this PC.\n"
      "  checklist 1014: 3 entries\n"
      "  entry: [ ] NORVIK.ALPHA\n  entry: [x] NORVIK.BETA\n  entry: [ ] NORVIK.GAMMA\n"
      "  edit 1024: 20\n"
      "  enabled: back next cancel help\n"
      "wizard check\n"
      "  entry: NORVIK.GAMMA\n"
      "  from: response line 2\n"
      "wizard checkchange 1014\n"
      "  index: 2\n  entry: NORVIK.GAMMA\n  checked: true\n"
      "wizard page 112 update\n"
      "  checklist 1014: 3 entries\n"
      "  entry: [ ] NORVIK.ALPHA\n  entry: [x] NORVIK.BETA\n  entry: [x] NORVIK.GAMMA\n"
      "  edit 1024: 50\n"
      "wizard uncheck\n"
      "  entry: NORVIK.BETA\n"
      "  from: response line 3\n"
      "wizard checkchange 1014\n"
      "  index: 1\n  entry: NORVIK.BETA\n  checked: false\n"
      "wizard page 112 update\n"
      "  checklist 1014: 3 entries\n"
      "  entry: [ ] NORVIK.ALPHA\n  entry: [ ] NORVIK.BETA\n  entry: [x] NORVIK.GAMMA\n"
      "  edit 1024: 30\n"
      "wizard press next\n"
      "  from: response line 4\n"
      "wizard page 120\n"
      "  title: Plug-in Installation Complete\n"
      "  label 4029: Plug-ins removed:\n"
      "  listbox 1017: 1 entry\n  entry: NORVIK.OLD\n"
      "  label 4030: Plug-ins installed:\n"
      "  listbox 1018: 2 entries\n  entry: NORVIK.GAMMA\n  entry: NORVIK.ALPHA\n"
      "  label 4119: Plug-ins not installed or not removed (see instlog.txt):\n  listbox 1019: 0 entries\n"
      "  label 4031: The plug-in installation is complete. Select Finish to close the wizard.\n"
      "  enabled: finish cancel\n"
      "wizard press finish\n"
      "  from: response line 5\n"
      "wizard close finish\n");
  // The page's Next sees only GAMMA checked, after both changes have reached the page in file
  // order.
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "next 121", "init 112", "active 112",
                                       "checkchange 1014 NORVIK.GAMMA on data 30 cursel 2",
                                       "checkchange 1014 NORVIK.BETA off data 20 cursel 1",
                                       "next NORVIK.GAMMA at 112", "init 120", "active 120", "finish 120"));
}

// Each line that does not fit is reported where it stands and used up; the run goes on.
TEST_F(SheetHeadlessTest, AnActionThatDoesNotApplyIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* line;
    const char* why;
  };
  // Each line fails on page 121: Back is disabled there, Finish is not shown, sideways is no
  // button, ALPHA is on no list of this page, and wave is no action.
  const Case cases[] = {
      {"wizard press back", "the back button is disabled on wizard page 121"},
      {"wizard press finish", "the finish button is not shown on wizard page 121"},
      {"wizard press sideways", "\"sideways\" is not a button"},
      {"wizard check NORVIK.ALPHA", "no check list of wizard page 121 has the entry \"NORVIK.ALPHA\""},
      {"wizard wave", "\"wave\" is not a wizard action"},
  };
  std::string responses;
  for (const Case& c : cases) responses += std::string(c.line) + "\n";
  Respond(responses + "wizard press next\nwizard check NORVIK.BETA\nwizard press cancel\nmessagebox yes\n");
  const std::string errors = Run(IDCANCEL);
  const std::string transcript = Transcript();
  int line = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string where = "response line " + std::to_string(line++);
    EXPECT_THAT(transcript,
                HasSubstr("wizard " + where + " ignored\n  text: " + c.line + "\n  why: " + c.why));
    // The same reason reaches standard error with the line's number and text.
    EXPECT_THAT(errors, HasSubstr(where + " (" + c.line + ") does not apply: " + c.why));
  }
  EXPECT_THAT(transcript, HasSubstr("why: the entry \"NORVIK.BETA\" is checked already"));
  // There is no checkchange for BETA: an ignored line changes nothing on the page.
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "next 121", "init 112", "active 112",
                                       "querycancel yes 112"));
}

TEST_F(SheetHeadlessTest, NoWizardLineLeftPressesCancelWithItsQuestion) {
  // The question is asked (and answered from the file); when the page stays, nothing else can
  // happen to it, so the sheet is closed.
  Respond("wizard press next\nmessagebox no\n");
  const std::string errors = Run(IDCANCEL);
  EXPECT_THAT(
      errors,
      HasSubstr(
          "no response for wizard page 112 (the response file has no wizard line left); pressing cancel"));
  EXPECT_THAT(wizard_.log, ElementsAre("init 121", "active 121", "next 121", "init 112", "active 112",
                                       "querycancel no 112"));
  const std::string transcript = Transcript();
  // The default press is marked as such instead of with a response line, and its question belongs
  // to page 112.
  EXPECT_THAT(transcript,
              HasSubstr("wizard press cancel\n  from: default; the response file has no wizard line left\n"
                        "messagebox\n  owner: wizard page 112\n"));
  // Answering no keeps the page, and with no wizard line left the sheet forces the close; the run
  // still ends as cancel.
  EXPECT_THAT(transcript, HasSubstr("  answer: no (response line 2)\nwizard forced close\n"));
  EXPECT_THAT(transcript, ::testing::EndsWith("wizard close cancel\n"));
}

// A page that never lets Cancel through cannot keep an unattended run waiting.
TEST_F(SheetHeadlessTest, APageThatRefusesCancelIsClosedWhenNothingIsLeft) {
  // Counts the cancel questions and refuses each one.
  struct Stubborn : PropertyPage {
    Stubborn() : PropertyPage(112) {}
    bool OnQueryCancel() override {
      ++asked;
      return false;
    }
    int asked = 0;
  } page;
  // A plain one-page sheet is enough; it is not put in wizard mode.
  PropertySheet sheet(L"T");
  sheet.AddPage(&page);
  // Two questions are expected: one for this line's cancel and one for the default cancel once the
  // file has no wizard line left, after which the close is forced.
  Respond("wizard press cancel\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("its page refused cancel"));
  EXPECT_EQ(page.asked, 2);
  EXPECT_THAT(Transcript(), HasSubstr("wizard forced close\n  why: the page refused cancel"));
}

TEST_F(SheetHeadlessTest, HelpIsRecordedWithTheFileAndTopic) {
  // Help comes first on page 121; the later cancel on page 112 needs the messagebox answer.
  Respond("wizard press help\nwizard press next\nwizard press cancel\nmessagebox yes\n");
  Run(IDCANCEL);
  EXPECT_THAT(Transcript(), HasSubstr("wizard press help\n  from: response line 1\n"
                                      "help\n  owner: wizard page 121\n"
                                      "  file: C:\\Vantix\\MRI2924\\zelinplg.hlp\n  window: w95sec\n"
                                      "  topic: 131193\n"));
  // The page without help has the button disabled.
  EXPECT_THAT(Transcript(), HasSubstr("  enabled: back next cancel help\n"));
}

// DoModal returns IDCANCEL before any back end exists, so no transcript is written either.
TEST_F(SheetHeadlessTest, ASheetWithoutPagesReturnsAtOnceAndWritesNothing) {
  PropertySheet empty(L"Nothing");
  Respond("wizard press next\n");
  EXPECT_EQ(empty.DoModal(), IDCANCEL);
  EXPECT_EQ(detail::ExistingBackend(), nullptr);
  EXPECT_EQ(Transcript(), "");
}

// A masked field's text is a secret; the test library's sign-on template has one.
TEST_F(SheetHeadlessTest, AMaskedEditShowsOnlyItsLengthAndASortedListSortsWithoutCase) {
  // Template 900 comes from the test library; it holds masked edit 901 and check list 903, which
  // sorts.
  LoadedResources test("testres", "ZELTEST.DLL");
  struct SignOn : PropertyPage {
    SignOn() : PropertyPage(900) {}
    bool OnInitDialog() override {
      SetDlgItemText(901, L"Tarn-Sample-1");
      SetDlgItemText(902, L"TARNUSER");
      list.Attach(*this, 903);
      // AddString returns where each name landed in a list sorted without case. Gamma goes to 0,
      // Alpha to 0 before it, beta to 1 between them, and ALPHA to 1 right after Alpha, as equal
      // names go after those already there.
      for (const wchar_t* name : {L"gamma", L"Alpha", L"beta", L"ALPHA"}) at.push_back(list.AddString(name));
      return true;
    }
    CheckListBox list;
    std::vector<int> at;
  } page;
  PropertySheet sheet(L"T");
  sheet.AddPage(&page);
  // BETA matches beta without case; in the sorted list it is index 2.
  Respond("wizard check BETA\nwizard press cancel\n");
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_THAT(page.at, ElementsAre(0, 0, 1, 1));
  const std::string transcript = Transcript();
  EXPECT_THAT(transcript, HasSubstr("  edit 901: (13 characters, hidden)\n  edit 902: TARNUSER\n"
                                    "  checklist 903: 4 entries\n  entry: [ ] Alpha\n  entry: [ ] ALPHA\n"
                                    "  entry: [ ] beta\n  entry: [ ] gamma\n"));
  // The masked text appears nowhere, only its length.
  EXPECT_EQ(transcript.find("Tarn-Sample-1"), std::string::npos);
  EXPECT_THAT(transcript, HasSubstr("wizard checkchange 903\n  index: 2\n  entry: beta\n"));
}

} // namespace
} // namespace zel::fw
