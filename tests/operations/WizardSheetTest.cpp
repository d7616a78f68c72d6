// The wizard's sheet and pages in one process, answered from a response file: the right-to-left
// decision, the cleaning of the report, and the space question behind Next with the sheet as its
// owner.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/PropertySheet.h"
#include "operations/CzelPluginInstallWizard.h"
#include "platform/ProxyPlatform.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"
#include "OperationsFixture.h"
#include "wizard/CzelPluginDependencies.h"
#include "wizard/CzelPluginInstallSheet.h"
#include "wizard/CzelPluginStatusInstall.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;
const std::wstring kProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";

TEST(RightToLeftRule, CodePageAndClientLanguage) {
  struct Case {
    std::uint32_t codePage;
    const wchar_t* language;
    bool rightToLeft;
  } cases[] = {
      {1255, L"MRI2961", true},  {1256, L"MRI2954", true}, {1255, L"x2954y", true},
      {1255, L"MRI2924", false}, {1255, L"", false},       {1252, L"MRI2961", false},
      {1251, L"MRI2954", false}, {1256, L"MRI296", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRightToLeft(c.codePage, c.language), c.rightToLeft)
        << c.codePage << " " << zel::text::ToUtf8(c.language);
  }
}

TEST(ReportCleaning, MarkAndOuterLineBreaksGoInnerOnesStay) {
  struct Case {
    std::wstring in, out;
  } cases[] = {
      {L"\xFEFF\r\n\r\nA\r\n\r\nB\r\n\r\n", L"A\r\n\r\nB"},
      {L"\xFEFF"
       L"A",
       L"A"},
      {L"\r\n\xFEFF"
       L"A",
       L"\xFEFF"
       L"A"}, // a mark after a line break is text
      {L"\n\rA\tB \r", L"A\tB "},
      {L"\xFEFF\r\n", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanReport(c.in), c.out) << zel::text::ToUtf8(c.in);
}

class WizardSheetTest : public OperationsTest {
protected:
  void SetUp() override {
    OperationsTest::SetUp();
    ResetRightToLeftForTesting();
  }
  void TearDown() override {
    ResetRightToLeftForTesting();
    OperationsTest::TearDown();
  }
  // A new response file, read by a new back end.
  void Respond(const std::string& lines) {
    WriteHostFile(root_ / "responses.txt", lines);
    zel::fw::detail::ResetBackendForTesting();
  }
  std::string Layout() const {
    const std::string transcript = Transcript();
    const std::size_t at = transcript.find("  layout: ");
    return at == std::string::npos ? std::string()
                                   : transcript.substr(at + 10, transcript.find('\n', at) - at - 10);
  }
  bool Installed(const std::wstring& id) {
    zelPlugin plugin(id, L"uninstall");
    return plugin.IsInstalled();
  }
};

// Decided once per process: a machine that changes while the tool runs keeps the first answer.
TEST_F(WizardSheetTest, TheDirectionIsDecidedOnceFromTheCodePageAndTheSourceLanguage) {
  if (!SetAnsiCodePage(L"1255")) GTEST_SKIP() << zel::test::kOtherCodePage;
  SetString(kVantixKey, L"SourceInstallMRI", L"MRI2961");
  Respond("wizard press cancel\n");
  {
    CzelPluginInstallWizard wizard(MODE_DEPENDENCIES, nullptr);
    EXPECT_EQ(ShowWizard(wizard), zel::fw::IDCANCEL);
  }
  EXPECT_EQ(Layout(), "right to left") << Transcript();
  SetString(kVantixKey, L"SourceInstallMRI", L"MRI2924");
  EXPECT_TRUE(IsRightToLeftMachine());
  ResetRightToLeftForTesting();
  EXPECT_FALSE(IsRightToLeftMachine());
}

// Not enough space: Retry after the user freed some installs the selection; Cancel installs
// nothing. The question belongs to the sheet, and either way the completion page follows.
TEST_F(WizardSheetTest, TheSpaceQuestionBehindNextRetriesAndCancels) {
  Publish(kProd + L"ONE", UsableSetup("ONE", "Size=100000\r\n"));
  g_strSrcDir = L"D:\\";
  struct Case {
    const char* answer;
    bool installed;
  } cases[] = {{"cancel", false}, {"retry", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The back end keeps its transcript open, and Windows deletes no open file.
    zel::fw::detail::ResetBackendForTesting();
    std::filesystem::remove(root_ / "transcript.txt");
    CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, nullptr, CzelPluginStatusInstall::Create);
    ASSERT_EQ(wizard.GetPluginCount(), 1);
    const std::uint64_t needed = wizard.GetPlugin(0)->GetRequiredSpace();
    ASSERT_GT(needed, 100000u);
    // The disk has one byte too few until the user answers the question.
    class Freed : public zel::platform::ProxyPlatform {
    public:
      Freed(Platform& inner, std::uint64_t needed) : ProxyPlatform(inner), needed_(needed) {}
      zel::platform::ErrorCode getDiskFreeSpace(const std::wstring&, std::uint64_t& freeBytes) override {
        freeBytes = calls_++ == 0 ? needed_ - 1 : needed_;
        return 0;
      }

    private:
      std::uint64_t needed_;
      int calls_ = 0;
    } disk(Base(), needed);
    zel::platform::PlatformOverride use(disk);
    Respond(std::string("wizard check ONE\nwizard press next\nmessagebox ") + c.answer +
            " not enough free disk space\nwizard press finish\n");

    EXPECT_EQ(ShowWizard(wizard), zel::fw::ID_WIZFINISH);

    EXPECT_EQ(g_dwRequiredSpace, needed);
    EXPECT_EQ(Installed(L"ONE"), c.installed) << LogText();
    const std::string transcript = Transcript();
    EXPECT_NE(transcript.find("messagebox\n  owner: wizard page 112\n  title: Stratos Plug-in Installation\n"
                              "  text: There is not enough free disk space"),
              std::string::npos)
        << transcript;
    EXPECT_NE(transcript.find(c.installed ? "  listbox 1018: 1 entry\n  entry: ONE\n"
                                          : "  listbox 1018: 0 entries\n"),
              std::string::npos)
        << transcript;
    EXPECT_EQ(Records("unused response line"), Lines{}) << transcript;
    if (c.installed) {
      zelPlugin plugin(L"ONE", L"uninstall");
      ASSERT_TRUE(plugin.Uninstall());
    }
  }
}

} // namespace
} // namespace operations_test
