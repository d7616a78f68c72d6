// A registry record can be changed by anyone with access to the registry, and what it says becomes
// paths: the directory the update copies into and the uninstall deletes from, the program the
// uninstall runs, the Eclipse help directory it removes. Each is checked as it will be used.
#include "platform/Text.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

using zel::plugin::CheckFileEntry;
using zel::plugin::EntryCheck;

std::wstring zelPlugin::ExpectedInstallPath() const { return g_strInstallPath + L"\\Plugins\\" + m_strId; }

void zelPlugin::CheckRecordPaths() {
  CheckRecordDirectory(L"InstallPath", m_strInstallPath);
  if (!m_strUninstallProgram.empty() || !m_strUninstallPath.empty()) {
    CheckRecordDirectory(L"uninstall program Path", m_strUninstallPath);
  }
  if (!m_strUninstallProgram.empty() && CheckFileEntry(m_strUninstallProgram) != EntryCheck::kSafe) {
    Log(L"Plugin %s: the uninstall program %s of its registry record leads out of its directory and is "
        L"ignored",
        m_strId, m_strUninstallProgram);
    m_strUninstallProgram.clear();
  }
  CheckRecordEclipseDir();
}

// The install lays the plug-in down in one directory and records that: any other directory holds
// files that are not the plug-in's.
void zelPlugin::CheckRecordDirectory(const wchar_t* value, std::wstring& path) const {
  const std::wstring expected = ExpectedInstallPath();
  if (zel::text::EqualsNoCase(path, expected)) return;
  Log(L"Plugin %s: the %s %s of its registry record is not the plug-in's directory; %s is used", m_strId,
      value, path, expected);
  path = expected;
}

void zelPlugin::CheckRecordEclipseDir() {
  const bool usable = zel::plugin::IsSafeEclipseDirName(m_strEclipseDirName);
  if (usable || (!m_bEclipseHelp && m_strEclipseDirName.empty())) return;
  // Without a usable name the uninstall would remove the whole Eclipse plug-ins directory ("."),
  // or another plug-in's help.
  Log(L"Plugin %s: the EclipseDirName %s of its registry record is not a directory below the Eclipse "
      L"plug-ins; its Eclipse help is treated as absent",
      m_strId, m_strEclipseDirName);
  m_strEclipseDirName.clear();
  m_bEclipseHelp = false;
}
