// The sample plug-in NORVIK.LEDGER publishes a real name library: the machine builder puts the one
// built from resources/samples into the plug-in's language directory of both trees, and it answers
// the string numbers its SETUP.INI names.
#include <string>

#include "MachineFixture.h"
#include "framework/ResourceFormat.h"
#include "platform/posix/PosixPlatform.h"

namespace {

using e2e::MachineTest;

// String `id` of the resource library `library` of `platform`; "" when it has none.
std::string StringOf(zel::platform::Platform& platform, zel::platform::LibraryHandle library,
                     std::uint32_t id) {
  void* entry = platform.getProcAddress(library, kZelResourceEntryPoint);
  if (!entry) return {};
  const ZelResourceTable* table = reinterpret_cast<ZelGetResourcesFn>(entry)();
  for (std::uint32_t i = 0; table && i < table->stringCount; ++i) {
    if (table->strings[i].id == id) return table->strings[i].text;
  }
  return {};
}

class SampleNameLibraryTest : public MachineTest {};

TEST_F(SampleNameLibraryTest, LedgerNameLibraryAnswersItsNameAndDescription) {
  MakeMachine(true);
  zel::platform::posix::PosixPlatform platform(root_.string());
  for (const wchar_t* library :
       {L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER\\MRI2924\\ledgernm.dll",
        L"\\\\SYSTEM1\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.LEDGER\\MRI2924\\ledgernm.dll"}) {
    zel::platform::LibraryHandle handle = 0;
    ASSERT_EQ(platform.loadLibrary(library, handle), 0u);
    EXPECT_EQ(StringOf(platform, handle, 1), "Ledger Views");
    EXPECT_EQ(StringOf(platform, handle, 2),
              "Browse the host's accounting ledgers from the Stratos console.");
    EXPECT_EQ(StringOf(platform, handle, 3), "");
    platform.freeLibrary(handle);
  }
}

} // namespace
