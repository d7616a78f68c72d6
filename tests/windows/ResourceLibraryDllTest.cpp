// A resource library as Windows reads it: every string and dialog template of the DLL that windres
// built from the text sources of one language directory, read through the framework (LoadStringW,
// FindResourceW and the DIALOGEX reader), equals what the same sources give as a table compiled
// into this program.
#include <windows.h>
// The framework's functions of these names, not Windows' macros.
#undef LoadLibrary
#undef LoadString

#include <gtest/gtest.h>

#include <string>

#include "framework/DialogTemplate.h"
#include "framework/Framework.h"
#include "framework/ResourceStrings.h"
#include "framework/ResourceTable.h"

extern "C" const ZelResourceTable* ZelGetResources(void);

namespace zel::fw {
namespace {

std::wstring LibraryPath() {
  wchar_t self[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path = self;
  return path.substr(0, path.find_last_of(L'\\') + 1) + ZEL_LANGUAGE L"\\ZELINRES.DLL";
}

class ResourceLibraryDll : public ::testing::Test {
protected:
  void SetUp() override {
    library_ = resources::LoadLibrary(LibraryPath());
    ASSERT_NE(library_, 0u) << "cannot load the resource library";
    resources::SetCurrent(library_);
  }
  void TearDown() override { resources::FreeLibrary(library_); }

  const ZelResourceTable& sources_ = *ZelGetResources();
  std::uintptr_t library_ = 0;
};

TEST_F(ResourceLibraryDll, EveryStringIsTheSourcesString) {
  ASSERT_GT(sources_.stringCount, 0u);
  for (std::uint32_t i = 0; i < sources_.stringCount; ++i) {
    const std::uint32_t id = sources_.strings[i].id;
    std::wstring expected;
    ASSERT_TRUE(detail::FindString(sources_, id, expected));
    EXPECT_EQ(resources::LoadString(id), expected) << "string " << id;
  }
  EXPECT_EQ(resources::LoadString(65000), L"") << "a string the library lacks";
}

TEST_F(ResourceLibraryDll, EveryDialogIsTheSourcesDialog) {
  ASSERT_GT(sources_.dialogCount, 0u);
  for (std::uint32_t i = 0; i < sources_.dialogCount; ++i) {
    const std::uint32_t id = sources_.dialogs[i].id;
    SCOPED_TRACE(testing::Message() << "dialog " << id);
    DialogTemplate expected, read;
    ASSERT_TRUE(detail::FindDialog(sources_, id, expected));
    ASSERT_TRUE(resources::LoadDialog(id, read));
    EXPECT_EQ(read.id, expected.id);
    EXPECT_EQ(read.title, expected.title);
    EXPECT_EQ(read.width, expected.width);
    EXPECT_EQ(read.height, expected.height);
    ASSERT_EQ(read.controls.size(), expected.controls.size());
    for (std::size_t c = 0; c < read.controls.size(); ++c) {
      const ControlTemplate& a = read.controls[c];
      const ControlTemplate& b = expected.controls[c];
      SCOPED_TRACE(testing::Message() << "control " << c);
      EXPECT_EQ(a.id, b.id);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.text, b.text);
      EXPECT_EQ(std::make_tuple(a.x, a.y, a.width, a.height), std::make_tuple(b.x, b.y, b.width, b.height));
      EXPECT_EQ(std::make_tuple(a.readOnly, a.multiLine, a.verticalScroll, a.horizontalScroll, a.sorted,
                                a.password),
                std::make_tuple(b.readOnly, b.multiLine, b.verticalScroll, b.horizontalScroll, b.sorted,
                                b.password));
    }
  }
  DialogTemplate none;
  EXPECT_FALSE(resources::LoadDialog(65000, none));
}

} // namespace
} // namespace zel::fw
