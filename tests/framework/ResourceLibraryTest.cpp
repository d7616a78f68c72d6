// The resource libraries as the tool finds them: a Windows path in the machine root, loaded through
// the platform layer, with every string and dialog the tool asks for, in English (MRI2924) and in
// Hebrew (MRI2961).
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "framework/Framework.h"
#include "platform/ProxyPlatform.h"
#include "platform/Text.h"
#include "platform/posix/PosixPlatform.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace zel::fw {
namespace {

namespace fs = std::filesystem;

const std::wstring kInstallPath = L"C:\\Program Files\\Norvik\\Vantix";
const std::wstring kLibraryPath = kInstallPath + L"\\" + L"MRI2924" + L"\\ZELINRES.DLL";

// The English library; LanguageTest below runs the same checks on each language.
class ResourceLibraryTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* language : {"MRI2924", "MRI2961"}) {
      const fs::path dir =
          fs::path(root_.Path()) / "drive_c" / "Program Files" / "Norvik" / "Vantix" / language;
      fs::create_directories(dir);
      fs::copy_file(fs::path(ZEL_BIN_DIR) / language / "ZELINRES.DLL", dir / "ZELINRES.DLL");
    }
  }
  virtual std::wstring LibraryPath() const { return kLibraryPath; }
  void TearDown() override {
    if (library_) resources::FreeLibrary(library_);
    resources::SetCurrent(0);
  }
  void LoadCurrent() {
    library_ = resources::LoadLibrary(LibraryPath());
    ASSERT_NE(library_, 0u);
    resources::SetCurrent(library_);
  }

  testing_support::TempDir root_;
  platform::posix::PosixPlatform platform_{root_.Path()};
  platform::PlatformOverride override_{platform_};
  std::uintptr_t library_ = 0;
};

class LanguageTest : public ResourceLibraryTest, public ::testing::WithParamInterface<const char*> {
protected:
  std::wstring LibraryPath() const override {
    return kInstallPath + L"\\" + text::FromUtf8(GetParam()) + L"\\ZELINRES.DLL";
  }
};

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, ::testing::Values("MRI2924", "MRI2961"));

std::vector<std::uint32_t> RequiredStrings() {
  std::vector<std::uint32_t> ids = {4012, 4020, 4025, 4026, 4027, 4028, 4029, 4030, 4031, 4032,
                                    4033, 4034, 4035, 4036, 4037, 4062, 4063, 4064, 4065};
  for (std::uint32_t id = 4066; id <= 4122; ++id) ids.push_back(id);
  return ids;
}

bool TakesIdentifier(std::uint32_t id) {
  return id == 4020 || id == 4062 || id == 4063 || id == 4065 || id == 4110 || (id >= 4113 && id <= 4117) ||
         id == 4121 || id == 4122;
}

std::size_t Count(const std::wstring& text, const std::wstring& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(LanguageTest, HoldsEveryStringTheToolLoadsWithItsPlaceholder) {
  LoadCurrent();
  for (std::uint32_t id : RequiredStrings()) {
    const std::wstring text = resources::LoadString(id);
    EXPECT_FALSE(text.empty()) << "string " << id;
    EXPECT_EQ(Count(text, L"%s"), TakesIdentifier(id) ? 1u : 0u) << "string " << id;
  }
  // The heading of a dependency entry is 4036 followed directly by 4028 or 4035, and the
  // credentials message is 4033 followed directly by 4034: the joins must read as text.
  EXPECT_EQ(resources::LoadString(4036).back(), L' ');
  EXPECT_EQ(resources::LoadString(4033).back(), L' ');
}

TEST_F(ResourceLibraryTest, AMissingStringOrModuleLoadsEmpty) {
  LoadCurrent();
  EXPECT_EQ(resources::LoadString(4013), L"");
  EXPECT_EQ(resources::LoadString(0), L"");
  resources::SetCurrent(0);
  EXPECT_EQ(resources::LoadString(4025), L"");
  DialogTemplate dialog;
  EXPECT_FALSE(resources::LoadDialog(122, dialog));
}

struct ControlCase {
  std::uint32_t dialog;
  std::uint32_t control;
  ControlKind kind;
};

TEST_P(LanguageTest, DialogTemplatesHoldTheControlsTheToolAddresses) {
  LoadCurrent();
  const ControlCase cases[] = {
      {109, 1000, ControlKind::kProgress},  {112, 1013, ControlKind::kLabel},
      {112, 1014, ControlKind::kCheckList}, {112, 1024, ControlKind::kEdit},
      {120, 1017, ControlKind::kListBox},   {120, 1018, ControlKind::kListBox},
      {120, 4029, ControlKind::kLabel},     {120, 4030, ControlKind::kLabel},
      {121, 1015, ControlKind::kEdit},      {121, 1016, ControlKind::kLabel},
      {122, 1020, ControlKind::kProgress},  {122, 1022, ControlKind::kLabel},
  };
  for (const ControlCase& c : cases) {
    DialogTemplate dialog;
    ASSERT_TRUE(resources::LoadDialog(c.dialog, dialog)) << "dialog " << c.dialog;
    EXPECT_EQ(dialog.id, c.dialog);
    EXPECT_FALSE(dialog.title.empty());
    const ControlTemplate* control = dialog.Find(c.control);
    ASSERT_NE(control, nullptr) << "dialog " << c.dialog << " control " << c.control;
    EXPECT_EQ(control->kind, c.kind) << "dialog " << c.dialog << " control " << c.control;
  }
  DialogTemplate report;
  ASSERT_TRUE(resources::LoadDialog(121, report));
  EXPECT_TRUE(report.Find(1015)->readOnly);
  EXPECT_TRUE(report.Find(1015)->multiLine);
  // The completion lists keep the labels of an install unless an upgrade replaces them.
  DialogTemplate completion;
  ASSERT_TRUE(resources::LoadDialog(120, completion));
  EXPECT_FALSE(completion.Find(4029)->text.empty());
  EXPECT_FALSE(completion.Find(4030)->text.empty());
}

TEST_P(LanguageTest, EveryControlLiesInsideItsDialog) {
  LoadCurrent();
  for (std::uint32_t id : {109u, 112u, 120u, 121u, 122u}) {
    DialogTemplate dialog;
    ASSERT_TRUE(resources::LoadDialog(id, dialog));
    for (const ControlTemplate& c : dialog.controls) {
      EXPECT_LE(c.x + c.width, dialog.width) << "dialog " << id << " control " << c.id;
      EXPECT_LE(c.y + c.height, dialog.height) << "dialog " << id << " control " << c.id;
      EXPECT_GT(c.width, 0);
      EXPECT_GT(c.height, 0);
    }
  }
}

// The Hebrew library is the English one translated: the same strings with the same placeholders,
// the same templates with the same controls in the same places, and Hebrew letters in the texts.
TEST_F(ResourceLibraryTest, TheHebrewLibraryMatchesTheEnglishOne) {
  const std::uintptr_t english = resources::LoadLibrary(kLibraryPath);
  const std::uintptr_t hebrew = resources::LoadLibrary(kInstallPath + L"\\MRI2961\\ZELINRES.DLL");
  ASSERT_NE(english, 0u);
  ASSERT_NE(hebrew, 0u);
  const auto hasHebrew = [](const std::wstring& text) {
    for (wchar_t c : text) {
      if (c >= 0x05D0 && c <= 0x05EA) return true;
    }
    return false;
  };
  for (std::uint32_t id = 1; id < 65536; ++id) {
    resources::SetCurrent(english);
    const std::wstring en = resources::LoadString(id);
    resources::SetCurrent(hebrew);
    const std::wstring he = resources::LoadString(id);
    EXPECT_EQ(en.empty(), he.empty()) << "string " << id;
    if (en.empty()) continue;
    EXPECT_EQ(Count(he, L"%s"), Count(en, L"%s")) << "string " << id;
    EXPECT_EQ(he.back() == L' ', en.back() == L' ') << "string " << id;
    EXPECT_TRUE(hasHebrew(he)) << "string " << id;
  }
  for (std::uint32_t id : {109u, 112u, 120u, 121u, 122u}) {
    DialogTemplate en, he;
    resources::SetCurrent(english);
    ASSERT_TRUE(resources::LoadDialog(id, en));
    resources::SetCurrent(hebrew);
    ASSERT_TRUE(resources::LoadDialog(id, he));
    EXPECT_TRUE(hasHebrew(he.title)) << "dialog " << id;
    EXPECT_EQ(std::tie(he.width, he.height), std::tie(en.width, en.height)) << "dialog " << id;
    ASSERT_EQ(he.controls.size(), en.controls.size()) << "dialog " << id;
    for (std::size_t i = 0; i < en.controls.size(); ++i) {
      const ControlTemplate &e = en.controls[i], &h = he.controls[i];
      EXPECT_EQ(std::tie(h.id, h.kind, h.x, h.y, h.width, h.height),
                std::tie(e.id, e.kind, e.x, e.y, e.width, e.height))
          << "dialog " << id << " control " << i;
      EXPECT_EQ(h.text.empty(), e.text.empty()) << "dialog " << id << " control " << i;
    }
  }
  resources::SetCurrent(0);
  resources::FreeLibrary(english);
  resources::FreeLibrary(hebrew);
}

TEST_F(ResourceLibraryTest, AMissingLibraryDoesNotLoadAndLeavesTheModuleAlone) {
  LoadCurrent();
  EXPECT_EQ(resources::LoadLibrary(kInstallPath + L"\\MRI2931\\ZELINRES.DLL"), 0u);
  EXPECT_EQ(resources::LoadLibrary(kInstallPath + L"\\\\ZELINRES.DLL"), 0u);
  EXPECT_EQ(resources::Current(), library_);
}

TEST_F(ResourceLibraryTest, FreeingTheCurrentModuleClearsIt) {
  LoadCurrent();
  resources::FreeLibrary(library_);
  library_ = 0;
  EXPECT_EQ(resources::Current(), 0u);
  EXPECT_EQ(resources::LoadString(4025), L"");
}

TEST_F(ResourceLibraryTest, SwitchingModulesSwitchesWhereStringsComeFrom) {
  LoadCurrent();
  const std::wstring title = resources::LoadString(4025);
  resources::SetCurrent(0);
  EXPECT_EQ(resources::LoadString(4025), L"");
  resources::SetCurrent(library_);
  EXPECT_EQ(resources::LoadString(4025), title);
}

// A library that loads but exports no resource table (any other DLL) has no strings or dialogs.
class NoTablePlatform : public platform::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  void* getProcAddress(platform::LibraryHandle, const char*) override { return nullptr; }
};

TEST_F(ResourceLibraryTest, ALibraryWithoutATableHasNoResources) {
  NoTablePlatform noTable(platform_);
  platform::PlatformOverride use(noTable);
  LoadCurrent();
  EXPECT_EQ(resources::LoadString(4025), L"");
  DialogTemplate dialog;
  EXPECT_FALSE(resources::LoadDialog(109, dialog));
}

} // namespace
} // namespace zel::fw
