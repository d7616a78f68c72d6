// Remove all and repair on a machine whose plug-ins were installed by the plug-in model: the
// faults that are hard to bring about with the real program (a record that cannot be deleted, a
// name that looks like a format).
#include <string>
#include <vector>

#include "OperationsFixture.h"
#include "operations/RemoveRepair.h"
#include "platform/ProxyPlatform.h"
#include "plugin/zelPlugin.h"
#include "platform/Text.h"

namespace operations_test {
namespace {

using Lines = std::vector<std::string>;

const std::wstring kProd = L"D:\\VUDEDUR\\ProdData\\TarnPlugin\\";

// A registry whose delete of one plug-in's record is refused (access denied), as a record an
// administrator locked would be.
class LockedRecord : public pf::ProxyPlatform {
public:
  LockedRecord(pf::Platform& inner, std::wstring name) : ProxyPlatform(inner), name_(std::move(name)) {}
  [[nodiscard]] pf::ErrorCode regDeleteTree(pf::RegKey key, const std::wstring& subKey) override {
    if (!zel::text::EqualsNoCase(subKey, name_)) return ProxyPlatform::regDeleteTree(key, subKey);
    ++refused;
    return 5;
  }
  int refused = 0;

private:
  std::wstring name_;
};

class RemoveRepairTest : public OperationsTest {
protected:
  // Publishes `id` in the product-data tree of D:\ with `extra` in its SETUP.INI and installs it.
  void Install(const std::wstring& id, const std::string& extra = {}) {
    Publish(kProd + id, UsableSetup(zel::text::ToUtf8(id), extra));
    zelPlugin plugin(id, kProd + id);
    plugin.ReadSetupIni();
    ASSERT_FALSE(plugin.IsBlocked()) << LogText();
    ASSERT_TRUE(plugin.Install()) << LogText();
  }
  bool Recorded(const std::wstring& id) {
    zelPlugin plugin(id, L"uninstall");
    return plugin.IsInstalled();
  }
  Lines Starting(const std::string& head) const {
    Lines out;
    for (const std::string& line : LogMessages())
      if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
  }

  Clogger log_;
};

// As written, the walk would start over after an uninstall whose record stays, find the plug-in
// installed again and never end.
TEST_F(RemoveRepairTest, RemoveAllEndsWhenARecordCannotBeDeleted) {
  for (const wchar_t* id : {L"ALPHA", L"BRAVO", L"CHARLIE"}) Install(id);
  ClearLog();
  LockedRecord locked(Base(), L"BRAVO");
  {
    pf::PlatformOverride use(locked);
    zel::operations::RemoveAllPlugins(log_);
  }
  EXPECT_EQ(
      Starting("Plugins to uninstall"),
      (Lines{"Plugins to uninstall ALPHA", "Plugins to uninstall BRAVO", "Plugins to uninstall CHARLIE"}))
      << LogText();
  EXPECT_EQ(locked.refused, 1) << "BRAVO is uninstalled once";
  EXPECT_EQ(
      Starting("The registry record"),
      Lines{"The registry record of plug-in BRAVO is still there after its uninstall; it is not uninstalled "
            "again"});
  EXPECT_EQ(Starting("Unable to delete the registry record"),
            Lines{"Unable to delete the registry record of plug-in BRAVO, rc=5"});
  EXPECT_FALSE(Recorded(L"ALPHA"));
  // Its files are gone: the record that stays no longer says it is installed.
  EXPECT_FALSE(Recorded(L"BRAVO"));
  EXPECT_FALSE(Recorded(L"CHARLIE"));
}

// The box's "%s" is replaced by the name as text: a name that holds format characters itself is
// shown as it is.
TEST_F(RemoveRepairTest, TheFailureBoxShowsTheNameAsText) {
  const std::wstring id = L"ODD%s%d";
  WriteBytes(kProd + id + L"\\odd.dll", "odd");
  Install(id, "[Base Files]\r\n1=odd.dll\r\n");
  ASSERT_TRUE(Exists(kInstallPath + L"\\Plugins\\" + id + L"\\odd.dll"))
      << "installed before the source lost it";
  fs::remove(Host(kProd + id + L"\\odd.dll"));
  ClearLog();

  std::ofstream(root_ / "responses.txt") << "messagebox ok\n";
  g_strSrcDir = L"D:\\";
  zel::operations::RepairPlugins(log_);
  const std::string transcript = Transcript();
  EXPECT_NE(transcript.find("  text: The plug-in ODD%s%d could not be installed. The install log"),
            std::string::npos)
      << transcript;
  EXPECT_EQ(
      Starting("Plugin ODD"),
      (Lines{
          "Plugin ODD%s%d: D:\\VUDEDUR\\ProdData\\TarnPlugin\\ODD%s%d\\odd.dll of [Base Files] is not in its "
          "source, rc= 2",
          "Plugin ODD%s%d was not re-installed, see previous messages"}))
      << LogText();
  // The repair found the source short before it laid anything down: the installed copy stays whole.
  EXPECT_TRUE(Exists(kInstallPath + L"\\Plugins\\" + id + L"\\odd.dll"));
}

} // namespace
} // namespace operations_test
