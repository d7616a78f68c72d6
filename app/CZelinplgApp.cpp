#include "app/CZelinplgApp.h"

#include "app/CCmdLine.h"
#include "app/UnattendedPrograms.h"
#include "operations/RunOutcomes.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/Catalogue.h"
#include "plugin/PluginFiles.h"
#include "plugin/PluginId.h"
#include "plugin/ShellProcess.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "support/Settings.h"

using zel::platform::kHkeyCurrentUser;
using zel::platform::kHkeyLocalMachine;
using zel::platform::kKeyAllAccess;
using zel::platform::kKeyQueryValue;
using zel::platform::kKeyRead;

namespace {

constexpr std::size_t kSeparatorLength = 65;

bool IsCaller(const std::wstring& caller, const wchar_t* name) {
  return zel::text::EqualsNoCase(caller, name);
}

} // namespace

CZelinplgApp::CZelinplgApp(StartupOperations& operations) : m_operations(operations) {}

bool CZelinplgApp::InitInstance() {
  // Without an install path there is no log to write to; only the user can be told.
  if (!ReadInstallPath()) {
    zel::fw::MessageBox(zel::fw::kDesktop,
                        L"The installation path is not available in the registry.  Please contact "
                        L"your system administrator.",
                        L"Plugins install", zel::fw::Buttons::kOk);
    return false;
  }

  g_strLogFile = g_strInstallPath + L"\\instlog.txt";
  // Before the first line of the run: the lines of two runs never mix, and nothing this run reads
  // of the plug-ins can change under it.
  if (!TakeRunLock()) return false;
  const std::wstring separator(kSeparatorLength, L'*');
  Log(L"%s", separator);

  CCmdLine cmdLine;
  if (cmdLine.Parse().GetCount() == 0) {
    Log(L"Aborting due to incorrect parameters specified in the command line");
    return true;
  }

  const std::wstring resourceDir = g_strInstallPath + L"\\" + FindLanguageDirectory();
  SetHelpFilePath(resourceDir + L"\\zelinplg.hlp >w95sec");
  const std::wstring libraryPath = resourceDir + L"\\ZELINRES.DLL";
  Log(L"Opening MRI from the following path:");
  Log(L"%s", libraryPath);

  const std::wstring caller = cmdLine.GetSwitchValue(L"/CALLER");

  // Uninstalling one plug-in needs no resources.
  if (cmdLine.IsSwitchPresent(L"/REMOVE")) {
    Log(L"%s", separator);
    UninstallOne(cmdLine);
    return true;
  }
  // The client product is being removed.
  if (cmdLine.IsSwitchPresent(L"/REMOVEPROD")) {
    Log(L"%s", separator);
    RemoveProduct();
    return true;
  }

  if (!LoadResourceLibrary(libraryPath)) {
    zel::fw::MessageBox(zel::fw::kDesktop, libraryPath, L"ZELINRES.DLL", zel::fw::Buttons::kOk);
    return false;
  }

  // The dependency page combines with everything that follows.
  if (cmdLine.IsSwitchPresent(L"/DEPENDENCIES")) m_operations.RunWizard(MODE_DEPENDENCIES, true);

  g_bMajorUpgrade = cmdLine.IsSwitchPresent(L"/MAJORUPG");

  // Repair combines with what follows, unless its source is missing.
  if (cmdLine.IsSwitchPresent(L"/REPAIR")) {
    Log(L"%s", separator);
    if (!Repair(cmdLine)) return true;
  }

  // The silent run excludes the upgrades and the interactive install, the minor upgrade the
  // interactive install.
  if (cmdLine.IsSwitchPresent(L"/SILENT")) {
    Silent(cmdLine);
    return true;
  }
  if (cmdLine.IsSwitchPresent(L"/MINORUPG")) {
    MinorUpgrade(caller);
    return true;
  }
  if (cmdLine.IsSwitchPresent(L"/CALLER") &&
      (cmdLine.IsSwitchPresent(L"/INSTALL") || cmdLine.IsSwitchPresent(L"/MAINT") ||
       cmdLine.IsSwitchPresent(L"/MAJORUPG"))) {
    InteractiveInstall(cmdLine, caller);
    return true;
  }
  // Nothing to do ("/UPGRADE" alone, "/INSTALL" without a caller, ...).
  return true;
}

int CZelinplgApp::ExitInstance() {
  // The run's catalogue reaches its file at the latest here, before ZELUNNAV.EXE may look at it.
  if (zel::platform::ErrorCode error = 0; !zel::plugin::Catalogue::OfRun().Flush(error))
    Log(L"Cannot write the catalogue %s, rc= %d", zel::plugin::CataloguePath(), static_cast<int>(error));
  if (m_hResources != 0) {
    zel::fw::resources::FreeLibrary(m_hResources);
    zel::fw::resources::SetCurrent(0);
    m_hResources = 0;
  }
  if (g_bLaunchUnnav) {
    Log(L"Launching ZELUNNAV.EXE");
    // Not waited for, and a failure to start is not reported: the run is over either way.
    ShellProcess zelunnav;
    zelunnav.Start(g_strInstallPath + L"\\zelunnav.exe", L"");
  }
  m_runLock.Release();
  if (m_nExitCode == kExitDone && zel::support::ReadSetting(zel::support::kFailureExitCodesSetting) == 1u)
    return zel::operations::TheRunOutcomes().ExitCode();
  return m_nExitCode;
}

bool CZelinplgApp::TakeRunLock() {
  switch (m_runLock.Take()) {
  case RunLock::Outcome::kHeld: return true;
  case RunLock::Outcome::kBusy: m_nExitCode = kExitOtherRunBusy; return false;
  case RunLock::Outcome::kFailed: break;
  }
  m_nExitCode = kExitNotStarted;
  return false;
}

bool CZelinplgApp::ReadInstallPath() {
  CinReg key(CinReg::kClientKey, kKeyRead, kHkeyLocalMachine);
  g_strInstallPath = key.ReadString(L"InstallPath");
  return !g_strInstallPath.empty();
}

std::wstring CZelinplgApp::FindLanguageDirectory() const {
  std::wstring language;
  {
    CinReg nls(kHkeyCurrentUser, kKeyQueryValue, L"NLS");
    language = nls.ReadString(L"National Language Version");
  }
  if (language.empty()) {
    CinReg client(CinReg::kClientKey, kKeyQueryValue, kHkeyLocalMachine);
    language = client.ReadString(L"SourceInstallMRI");
  }
  return language;
}

bool CZelinplgApp::LoadResourceLibrary(const std::wstring& path) {
  m_hResources = zel::fw::resources::LoadLibrary(path);
  if (m_hResources == 0) return false;
  zel::fw::resources::SetCurrent(m_hResources);
  return true;
}

void CZelinplgApp::UninstallOne(const CCmdLine& cmdLine) {
  const std::wstring name = cmdLine.GetSwitchValue(L"/REMOVE");
  // The name becomes the plug-in's identifier, and with it the directories the uninstall deletes:
  // anything but one plain name could lead that delete elsewhere.
  const std::optional<zel::plugin::PluginId> id = zel::plugin::PluginId::Make(name);
  if (!id) {
    Log(L"Plugin name %s is not a plain plug-in name; nothing is uninstalled", name);
    return;
  }
  bool exists = false;
  {
    CinReg plugin(std::wstring(CinReg::kPluginRoot) + L"\\" + id->Text(), kKeyRead, kHkeyLocalMachine);
    exists = plugin.GetStatus() == zel::platform::err::kSuccess;
  }
  if (!exists) return;
  Log(L"Plugins to uninstall %s", id->Text());
  m_operations.UninstallPlugin(id->Text());
}

void CZelinplgApp::RemoveProduct() {
  {
    const UnattendedPrograms limited;
    m_operations.RemoveAllPlugins();
  }
  // Removing every plug-in deleted the plug-in root when no record was left; an all-access open
  // would create it again, empty, as if the removed product still kept records.
  if (CinReg(CinReg::kPluginRoot, kKeyRead, kHkeyLocalMachine).GetStatus() == zel::platform::err::kSuccess) {
    // No part of the tool creates a "Plugins" subkey below the plug-in root, so this removes
    // nothing; it is kept because the client's own setup may rely on it.
    CinReg root(kHkeyLocalMachine, kKeyAllAccess, nullptr);
    root.DeleteTree(L"Plugins");
  }
  // Usually missing already; a catalogue left behind is rebuilt before the next scan reads it.
  (void)zel::plugin::Catalogue::OfRun().Delete();
}

bool CZelinplgApp::Repair(const CCmdLine& cmdLine) {
  g_strSrcDir = cmdLine.GetSwitchValue(L"/SRCDIR");
  if (g_strSrcDir.empty()) {
    Log(L"SRCDIR parameter was not specified and is needed for the /REPAIR option");
    return false;
  }
  const UnattendedPrograms limited;
  m_operations.RepairPlugins();
  return true;
}

void CZelinplgApp::Silent(const CCmdLine& cmdLine) {
  g_strSrcDir = cmdLine.GetSwitchValue(L"/SRCDIR");
  if (g_strSrcDir.empty()) {
    Log(L"The SRCDIR parameter was not specified unable to install/uninstall plugins");
    return;
  }
  if (cmdLine.IsSwitchPresent(L"/ZELSILENTPLG")) g_strSilentIni = cmdLine.GetSwitchValue(L"/ZELSILENTPLG");
  if (g_strSilentIni.empty()) {
    Log(L"The ZELSILENTPLG property was not specified unable to install/uninstall plugins in "
        L"silent mode");
    return;
  }
  const UnattendedPrograms limited;
  m_operations.RunWizard(MODE_SILENT, false);
}

void CZelinplgApp::MinorUpgrade(const std::wstring& caller) {
  if (IsCaller(caller, L"WI")) {
    m_operations.RunWizard(MODE_UPGRADE_SETUP, true);
  } else if (IsCaller(caller, L"TARNGUI")) {
    m_operations.RunWizard(MODE_UPGRADE_CONSOLE, true);
    g_bLaunchUnnav = true;
  }
}

void CZelinplgApp::InteractiveInstall(const CCmdLine& cmdLine, const std::wstring& caller) {
  const bool wi = IsCaller(caller, L"WI");
  if (!wi && !IsCaller(caller, L"TARNGUI")) return;

  std::wstring rebuilt = L"ZELINPLG.EXE  /CALLER=" + caller;
  WizardMode mode = MODE_INSTALL;
  if (wi) {
    g_strSrcDir = cmdLine.GetSwitchValue(L"/SRCDIR");
    rebuilt += L" /SRCDIR=";
  } else {
    g_strSrcDir = cmdLine.GetSwitchValue(L"/SHAREHOST");
    rebuilt += L" /SHAREHOST=";
    mode = MODE_INSTALL_SHARE;
  }

  if (!cmdLine.IsSwitchPresent(L"/MAJORUPG")) {
    if (g_strSrcDir.empty()) {
      Log(L"Specify the SRCDIR in the command line");
      return;
    }
    rebuilt += g_strSrcDir;
    Log(L"%s", rebuilt);
  }

  // Usually missing; the wizard writes the report anew, so one that stays does no harm.
  (void)zel::platform::Sys().deleteFile(zel::plugin::DependencyReportPath());
  m_operations.RunWizard(mode, true);
}
