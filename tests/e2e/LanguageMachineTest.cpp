// A client installed in another language: the machine builder's --language, and the tool taking
// its texts from that language's resource library.
#include <algorithm>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

class LanguageMachineTest : public MachineTest {};

TEST_F(LanguageMachineTest, AHebrewClientGetsTheHebrewLibraryAndCodePage1255) {
  MakeMachine(false, {"--language", "MRI2961"});
  EXPECT_TRUE(fs::exists(install_ / "MRI2961" / "ZELINRES.DLL"));
  EXPECT_FALSE(fs::exists(install_ / "MRI2924"));
  ASSERT_EQ(RunBin("reg", {"query", "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage", "/v", "ACP"}),
            0);
  EXPECT_NE(Output().find("1255"), std::string::npos) << Output();

  EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0);
  const auto lines = e2e::LogMessages(Log());
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "ZELINPLG: C:\\Program Files\\Vantix\\MRI2961\\ZELINRES.DLL"),
      lines.end())
      << Log();
  // The scan's progress window is titled with the Hebrew library's text.
  EXPECT_NE(Transcript().find(
                "progress 109 open\n  owner: desktop\n  title: \xD7\x94\xD7\xAA\xD7\xA7\xD7\xA0\xD7\xAA"),
            std::string::npos)
      << Transcript();
}

TEST_F(LanguageMachineTest, TheLanguageMustBeAPlainLanguageDirectoryName) {
  root_ = fs::temp_directory_path() / ("e2e-language-" + std::to_string(::getpid()));
  fs::remove_all(root_);
  for (const char* bad : {"../MRI2961", "MRI29610", "mri2961;x"}) {
    EXPECT_EQ(e2e::RunProgram({Bin("make-machine"), root_.string(), "--language", bad}, {},
                              (fs::temp_directory_path() / "make-machine.out").string()),
              2)
        << bad;
    EXPECT_FALSE(fs::exists(root_)) << bad;
  }
}

} // namespace
