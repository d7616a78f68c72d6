// Removing an installed plug-in from the PC: what its registry record and the list of what the
// install laid down say, in the order that keeps the plug-in installed and complete until removal
// has begun.
#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/KeptListFile.h"
#include "plugin/OwnedRetirement.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/SharedUses.h"
#include "plugin/ShellProcess.h"
#include "plugin/KeptList.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kUninstallSection = L"UninstallProgram";
// How long an uninstall program started without waiting may run before the files are deleted.
constexpr std::uint32_t kUnwaitedUninstallMilliseconds = 30000;

bool Found(const std::wstring& path) {
  pf::FileFinder finder;
  return finder.Probe(path);
}

bool IsDotEntry(const std::wstring& name) { return name == L"." || name == L".."; }

} // namespace

bool zelPlugin::Uninstall() {
  return TakeAction(zel::plugin::Action::kUninstall, [this] { return UninstallSteps(); });
}

zel::plugin::Ending zelPlugin::UninstallSteps() {
  using zel::plugin::Ending;
  if (!ReadRegistryRecord()) {
    Fail(L"Unable to get registry information to uninstall plugin %s", m_strId);
    return Ending::kFailed;
  }
  // A record at "Installed" 0 is an install or removal that did not finish.
  const bool whole = m_bInstalled;
  zel::plugin::KeptList kept;
  std::wstring catalogue;
  if (!UninstallCatalogue(kept, catalogue)) {
    Fail(L"Plug-in %s is not uninstalled: the list of what it owns cannot be read", m_strId);
    return Ending::kFailed;
  }
  ShellProcess unwaited;
  if (!RunUninstallProgram(catalogue, unwaited)) {
    if (whole) return Ending::kFailed;
    Log(L"Plug-in %s was not installed completely; its removal goes on without its uninstall program",
        m_strId);
  }
  LetUninstallProgramEnd(unwaited);
  // From the first file deleted on the plug-in is no longer whole: a record that cannot say so
  // stops the removal, and one whose delete fails below is left saying it.
  {
    CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_strId);
    // The mark outlives the kept list, which goes with the directory before the record does.
    pf::ErrorCode rc = record.WriteDword(kUnfinishedValue, 1);
    if (rc == pf::err::kSuccess) rc = record.WriteDword(L"Installed", 0);
    if (rc != pf::err::kSuccess) {
      Fail(L"Unable to mark plug-in %s as no longer installed, rc=%d; its files are left as they are",
           m_strId, rc);
      return Ending::kFailed;
    }
  }

  const std::wstring pluginDir = m_strInstallPath;
  // Read before the kept list goes with the plug-in directory.
  std::vector<std::wstring> eclipseFiles;
  const bool eclipseListed = ReadEclipseFiles(pluginDir, eclipseFiles);
  // What its imports added is recorded in the registry: it goes even when the directory is gone.
  zel::plugin::KeptList none;
  zel::plugin::OwnedRetirement retirement(*this);
  bool complete = retirement.TakeBackRegistryValues(kept, none, true);
  if (!zel::plugin::SharedUses(*this).FinishUseChanges(kept)) complete = false;
  const bool found = Found(pluginDir);
  if (!found) {
    Log(L"Unable to find the %s directory to delete the plugin files", m_strId);
  } else if (!retirement.RetireOwned(kept, none, zel::plugin::OwnedRetirement::Why::kUninstall)) {
    complete = false;
  }
  RemoveEclipseHelp(eclipseListed ? &eclipseFiles : nullptr);
  if (!complete) {
    // The record and the list still name what stayed: the next removal finishes it.
    Log(L"Plug-in %s was not uninstalled completely: what is logged above stays, and its record and list "
        L"stay so "
        L"that the next removal finishes it",
        m_strId);
    return Ending::kPartly;
  }
  if (found) RemovePluginDirectory(pluginDir);
  {
    CinReg root(pf::kHkeyLocalMachine, pf::kKeyAllAccess, nullptr);
    if (const pf::ErrorCode rc = root.DeleteTree(m_strId); rc != pf::err::kSuccess)
      Log(L"Unable to delete the registry record of plug-in %s, rc=%d", m_strId, rc);
  }
  m_bUninstalledNow = true;
  return Ending::kDone;
}

void zelPlugin::RemovePluginDirectory(const std::wstring& pluginDir) {
  (void)pf::Sys().deleteFile(pluginDir + L"\\SETUP.INI");
  (void)pf::Sys().deleteFile(pluginDir + L"\\" + kKeptCatalogueName);
  std::uint32_t usesJava = 0;
  {
    CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, m_strId);
    record.ReadDword(L"UsesJava", usesJava);
  }
  // The Java step unpacks files no set lists; only they keep the directory from going.
  if (usesJava == 1) DeleteTreeFiles(pluginDir);
  RemoveInstalledDirectory(pluginDir);
}

bool zelPlugin::UninstallCatalogue(zel::plugin::KeptList& kept, std::wstring& catalogue) const {
  // What the plug-in owns is what its installs and updates kept in its directory; the run's
  // catalogue describes a source, which may be a newer version than the one on the PC.
  const zel::plugin::KeptListFile file(*this);
  const std::wstring list = file.KeptListPath();
  const std::uint32_t earlier = m_dwReadError;
  m_dwReadError = 0;
  const bool read = file.ReadKeptList(list, kept, true);
  const std::uint32_t listError = m_dwReadError;
  m_dwReadError = earlier != 0 ? earlier : listError;
  catalogue = list;
  if (read) return true;
  // A list that is there and cannot be read must not be taken for a missing one.
  if (listError != 0) return false;
  // A plug-in installed before the list was kept: the scan's section is all there is.
  catalogue = zel::plugin::CataloguePath();
  if (file.ReadKeptList(catalogue, kept, true)) {
    Log(L"Plugin %s has no list of what it owns in %s; the section in %s is used", m_strId, list, catalogue);
    return true;
  }
  Log(L"Plugin %s has no section in %s nor in %s; none of its set files is known", m_strId, catalogue, list);
  catalogue.clear();
  return true;
}

bool zelPlugin::RunUninstallProgram(const std::wstring& catalogue, ShellProcess& unwaited) {
  std::wstring recorded;
  if (!catalogue.empty() && ReadIniValue(m_strId, kUninstallSection, recorded, catalogue) != 0)
    return RunProgram(catalogue, m_strInstallPath + L"\\SETUP.INI", kUninstallSection, &unwaited);
  // The list says nothing about a program: the one the install recorded is the installed
  // plug-in's own.
  return RunRecordedUninstallProgram(unwaited);
}

void zelPlugin::LetUninstallProgramEnd(ShellProcess& unwaited) const {
  // Not waiting is what the vendor asked for the program's exit code; its files still cannot go
  // while it runs, so the removal gives it a while before it deletes them.
  if (unwaited.WaitForEnd(kUnwaitedUninstallMilliseconds)) return;
  Log(L"The uninstall program of plug-in %s has not ended after %d seconds; files it uses may stay", m_strId,
      kUnwaitedUninstallMilliseconds / 1000);
}

// The record's values take the place of the section: Program, CmdLine, and Wait and
// CheckReturnCode as the record keeps them (Wait 1 only for "Y", so a record's 0 starts the program
// and goes on). The record's Path and Program were checked as it was read.
bool zelPlugin::RunRecordedUninstallProgram(ShellProcess& unwaited) {
  if (m_strUninstallProgram.empty()) return true;
  const bool check = m_nUninstallCheckRC != 0;
  if (!AcceptEntry(m_strUninstallProgram)) return !check;
  const bool waitForEnd = m_bUninstallWait || check;
  const std::wstring path = m_strUninstallPath + L"\\" + m_strUninstallProgram;
  Log(L"Program %s recorded in the registry is going to be executed, Wait= %d, CheckRC= %d", path,
      waitForEnd ? 1 : 0, check ? 1 : 0);
  return StartProgram(path, m_strUninstallCmdLine, waitForEnd, check, &unwaited);
}

void zelPlugin::RemoveInstalledDirectory(const std::wstring& path) const {
  if (const pf::ErrorCode rc = pf::Sys().removeDirectory(path); rc != pf::err::kSuccess)
    Log(L"Unable to remove the %s directory, ErrorCode: %d", path, rc);
}

void zelPlugin::RemoveEclipseHelp(const std::vector<std::wstring>* listed) {
  // The directory every plug-in's help shares loses only what this plug-in's archives unpacked.
  if (listed) {
    DeleteEclipseFiles(*listed);
    return;
  }
  if (!m_bEclipseHelp) return;
  // Without one name below it, the tree removed would be every plug-in's Eclipse help.
  if (!zel::plugin::IsSafeEclipseDirName(m_strEclipseDirName)) return;
  const std::wstring path = g_strInstallPath + L"\\eclipse\\plugins\\" + m_strEclipseDirName;
  DeleteTreeFiles(path);
  RemoveInstalledDirectory(path);
}

void zelPlugin::DeleteTreeFiles(const std::wstring& directory) {
  // "\*.*" alone would search the root of the current drive.
  if (directory.empty()) return;
  pf::FileFinder finder;
  // A tree that is itself a link is someone else's: the caller removes the link.
  if (finder.Probe(directory) && finder.Data().IsLink()) return;
  if (!finder.Probe(directory + L"\\*.*")) return;
  do {
    const pf::FindData& entry = finder.Data();
    if (IsDotEntry(entry.fileName)) continue;
    const std::wstring path = directory + L"\\" + entry.fileName;
    if (entry.IsLink()) {
      // A link is removed as what it is; what it points to belongs to someone else.
      if (entry.IsDirectory())
        (void)pf::Sys().removeDirectory(path);
      else
        (void)pf::Sys().deleteFile(path);
    } else if (entry.IsDirectory()) {
      DeleteTreeFiles(path);
      (void)pf::Sys().removeDirectory(path);
    } else {
      (void)pf::Sys().deleteFile(path);
    }
  } while (finder.Next());
  // A listing that broke off leaves the rest of the tree, and with it the directory.
  if (finder.LastError() != pf::err::kNoMoreFiles)
    Log(L"Unable to list %s to empty it, rc=%d", directory, finder.LastError());
}
