// Use counts of shared files under SharedDLLs, on a machine root's real registry.
#include "tests/plugin/PluginFixture.h"

#include "platform/FaultPlatform.h"
#include "plugin/SharedFiles.h"
#include "support/CinReg.h"

namespace plugin_test {
namespace {

using zel::plugin::AddSharedUse;
using zel::plugin::ReleaseSharedUse;
using zel::plugin::SharedRelease;

// Count reads the SharedDLLs value on its own, apart from the code under test, so each check sees
// what the registry really stored rather than what the functions report.
class SharedFilesTest : public PluginTest {
protected:
  // The count as the registry holds it, or -1 when there is none.
  long long Count(const std::wstring& path) {
    CinReg key(zel::plugin::kSharedDllsKey, pf::kKeyRead, pf::kHkeyLocalMachine);
    std::uint32_t value = 0;
    // Any nonzero status from ReadDword gives -1, which keeps "no value" apart from a stored count
    // of 0.
    return key.ReadDword(path, value) == 0 ? static_cast<long long>(value) : -1;
  }
};

TEST_F(SharedFilesTest, EachInstallAddsAUseAndOnlyTheLastUninstallLetsTheFileGo) {
  const std::wstring dll = L"C:\\Windows\\System32\\norvik.dll";
  const std::wstring other = L"C:\\Vantix\\Shared\\other.dll";
  // Release on a path that was never added reports kUncounted and creates no value.
  EXPECT_EQ(ReleaseSharedUse(dll), SharedRelease::kUncounted); // never counted
  EXPECT_FALSE(zel::plugin::HasSharedUse(dll));
  EXPECT_EQ(AddSharedUse(dll), 1u);
  EXPECT_TRUE(zel::plugin::HasSharedUse(dll));
  EXPECT_EQ(AddSharedUse(dll), 2u);
  EXPECT_EQ(AddSharedUse(other), 1u);
  EXPECT_EQ(ReleaseSharedUse(dll), SharedRelease::kStillUsed);
  EXPECT_EQ(Count(dll), 1);
  // Releasing at a count of 1 removes the value entirely: Count then gives -1, not 0.
  EXPECT_EQ(ReleaseSharedUse(dll), SharedRelease::kLastUse);
  EXPECT_EQ(Count(dll), -1);
  EXPECT_FALSE(zel::plugin::HasSharedUse(dll));
  EXPECT_EQ(ReleaseSharedUse(dll), SharedRelease::kUncounted);
  // other.dll was added once between the dll's adds and releases and still holds 1, so each path
  // keeps its own count.
  EXPECT_EQ(Count(other), 1); // counted apart
}

TEST_F(SharedFilesTest, ACountThatCannotBeWrittenNeverLetsAnotherPluginsFileGo) {
  const std::wstring dll = L"C:\\Windows\\System32\\norvik.dll";
  ASSERT_EQ(AddSharedUse(dll), 1u);
  ASSERT_EQ(AddSharedUse(dll), 2u);
  pf::FaultPlatform faults(Base());
  // Only writes to values whose names match *norvik.dll fail, with access denied; reads still
  // succeed.
  faults.AddRule({L"regSetValue", L"*norvik.dll", 0, pf::err::kAccessDenied});
  pf::PlatformOverride use(faults);
  EXPECT_EQ(AddSharedUse(dll), 0u);
  // With the write failing, the release still reports kStillUsed, so a caller keeps the file, and
  // Count stays at 2.
  EXPECT_EQ(ReleaseSharedUse(dll), SharedRelease::kStillUsed);
  EXPECT_EQ(Count(dll), 2);
}

TEST_F(SharedFilesTest, ACountThatCannotBeReadIsNeverWrittenOver) {
  const std::wstring dll = L"C:\\Windows\\System32\\norvik.dll";
  ASSERT_EQ(AddSharedUse(dll), 1u);
  ASSERT_EQ(AddSharedUse(dll), 2u);
  {
    pf::FaultPlatform faults(Base());
    faults.AddRule({L"regQueryValue", L"*norvik.dll", 0, pf::err::kAccessDenied});
    pf::PlatformOverride use(faults);
    EXPECT_EQ(AddSharedUse(dll), 0u);
  }
  EXPECT_EQ(Count(dll), 2);
  // Not a DWORD: not a count this tool may take as none.
  {
    CinReg key(zel::plugin::kSharedDllsKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
    // The value is replaced with the string "7" instead of a DWORD.
    ASSERT_EQ(key.WriteString(dll, L"7"), 0u);
  }
  // A value of the wrong type is refused (0 uses) rather than restarted at 1.
  EXPECT_EQ(AddSharedUse(dll), 0u);
  EXPECT_EQ(AddSharedUse(L"C:\\Windows\\System32\\fresh.dll"), 1u); // missing is the first use
}

} // namespace
} // namespace plugin_test
