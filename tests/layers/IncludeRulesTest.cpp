// Every #include of the source tree against the layer table, so that a wrong-way arrow fails the
// test run; and the table itself against arrows it must refuse and accept.
#include "tests/layers/IncludeRules.h"

#include <gtest/gtest.h>

namespace zel::layers {
namespace {

// Scans the whole tree at ZEL_SOURCE_DIR, so an include added anywhere that breaks the layer table
// fails this test.
TEST(IncludeRules, TheSourceTreeKeepsToTheTable) {
  const std::vector<Include> includes = ScanIncludes(ZEL_SOURCE_DIR);
  // The floor of 500 catches a scan that finds almost nothing, such as a wrong root or every
  // folder skipped as hidden or build, which would otherwise pass with an empty report.
  ASSERT_GT(includes.size(), 500u) << "the scan found too little: " << ZEL_SOURCE_DIR;
  // Violations are gathered into one report rather than asserted one by one, so a failure lists
  // every offending file:line with its reason at once, and EXPECT_EQ against "" prints the whole
  // list.
  std::string report;
  for (const Include& include : includes)
    if (auto why = Violation(include))
      report += include.file + ":" + std::to_string(include.line) + ": " + *why + "\n";
  EXPECT_EQ(report, "");
}

// One row of the table check: the including file, the target as written, whether it was in angle
// brackets, and whether Violation must accept it.
struct Case {
  const char* file;
  const char* target;
  bool angled;
  // True when Violation must return nullopt for this row.
  bool allowed;
};

// The rows reach each branch of Violation and AngledViolation: quoted targets matched by unit
// prefix or by a single listed file, a bare name taken relative to the includer's folder
// (tests/e2e/ with "MachineFixture.h"), another test folder refused because only the includer's
// own test folder counts, and angled headers sorted into test library, Qt, Win32, sqlite3 and host
// cases.
TEST(IncludeRules, RefusesWrongWayArrowsAndHostHeadersOutsideTheirBackEnd) {
  const Case cases[] = {
      // Downward arrows and a layer's own files.
      {"app/main.cpp", "framework/Framework.h", false, true},
      {"wizard/CzelPluginStatus.h", "operations/CzelPluginOperations.h", false, true},
      {"plugin/Dependencies.cpp", "support/CinReg.h", false, true},
      {"plugin/Dependencies.cpp", "framework/ResourceStrings.h", false, true},
      {"platform/posix/PosixFiles.cpp", "platform/posix/MachineRoot.h", false, true},
      {"platform/posix/PosixFiles.cpp", "platform/WinPath.h", false, true},
      {"tools/reg/RegAdd.cpp", "regfile/RegValue.h", false, true},
      {"plugin/RegistryRemoval.cpp", "regfile/RegFileParser.h", false, true},
      {"tests/e2e/E2eTest.cpp", "MachineFixture.h", false, true},
      {"tests/plugin/X.cpp", "tests/common/TestMachine.h", false, true},
      {"tests/plugin/X.cpp", "platform/posix/PosixPlatform.h", false, true},
      {"client/zelunpla/Signon.cpp", "framework/Framework.h", false, true},
      // Upward and sideways arrows.
      {"plugin/Dependencies.cpp", "operations/CzelPluginOperations.h", false, false},
      {"plugin/Dependencies.cpp", "framework/Framework.h", false, false},
      {"plugin/RegistryRemoval.cpp", "regfile/RegImport.h", false, false},
      {"support/Clogger.cpp", "plugin/zelPlugin.h", false, false},
      {"operations/X.cpp", "wizard/CzelPluginStatus.h", false, false},
      {"framework/Resources.cpp", "support/Clogger.h", false, false},
      {"platform/Platform.cpp", "framework/Framework.h", false, false},
      {"regfile/RegImport.cpp", "tools/reg/RegConsole.h", false, false},
      {"tests/plugin/X.cpp", "tests/operations/OperationsFixture.h", false, false},
      // A back end from outside its layer.
      {"platform/Platform.cpp", "platform/posix/PosixPlatform.h", false, false},
      {"app/main.cpp", "platform/posix/PosixPlatform.h", false, false},
      {"client/zelunnav/main.cpp", "platform/posix/PosixPlatform.h", false, false},
      {"client/zelunpla/Signon.cpp", "framework/Backend.h", false, false},
      {"client/zelunpla/Signon.cpp", "operations/CzelPluginInstallWizard.h", false, false},
      {"wizard/X.cpp", "framework/qt/QtBackend.h", false, false},
      // Host and toolkit headers.
      {"platform/posix/IconvCodePage.cpp", "iconv.h", true, true},
      {"platform/posix/RegistryDb.cpp", "sqlite3.h", true, true},
      {"framework/qt/QtWindow.h", "QWidget", true, true},
      {"framework/win32/WindowsApi.h", "commctrl.h", true, true},
      {"framework/win32/Win32Sheet.cpp", "framework/SheetRun.h", false, true},
      {"framework/headless/X.cpp", "windows.h", true, false},
      {"wizard/X.cpp", "framework/win32/Win32Backend.h", false, false},
      {"tests/platform/ProcessTest.cpp", "unistd.h", true, true},
      {"support/Clogger.cpp", "string_view", true, true},
      {"platform/CodePage.cpp", "iconv.h", true, false},
      {"platform/Text.cpp", "locale.h", true, false},
      {"app/main.cpp", "unistd.h", true, false},
      {"plugin/Programs.cpp", "dlfcn.h", true, false},
      {"tools/reg/RegQuery.cpp", "sqlite3.h", true, false},
      {"wizard/X.cpp", "QWidget", true, false},
      {"framework/headless/X.cpp", "QString", true, false},
      {"support/Format.cpp", "gtest/gtest.h", true, false},
  };
  for (const Case& c : cases) {
    const auto why = Violation({c.file, 1, c.target, c.angled});
    // On a mismatch the message names the arrow and the reason, or "allowed" when Violation found
    // none.
    EXPECT_EQ(!why.has_value(), c.allowed) << c.file << " -> " << c.target << ": " << why.value_or("allowed");
  }
}

} // namespace
} // namespace zel::layers
