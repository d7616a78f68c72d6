#include "operations/Upgrades.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "operations/RunContext.h"
#include "operations/RecordedPlugins.h"
#include "platform/Platform.h"
#include "plugin/Catalogue.h"
#include "plugin/PluginFiles.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Format.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace zel::operations {

namespace {

using zel::plugin::Action;
using zel::plugin::Ending;

// One plug-in worked on: the bar is full after the first, as both upgrades set it up. The text
// names only a plug-in that is really upgraded.
void ShowWorkingOn(InstallProgress& progress, const std::wstring& name, bool upgrading = true) {
  if (upgrading) progress.SetText(zel::fw::resources::LoadStringWithName(IDS_UPGRADING, name));
  progress.StepIt();
}

} // namespace

void Upgrades::MajorUpgrade() {
  CinReg root(zel::platform::kHkeyLocalMachine, zel::platform::kKeyAllAccess, nullptr);
  // The wizard has no window yet: the progress window stands alone.
  const std::unique_ptr<InstallProgress> progress = m_run.OpenInstallProgress(zel::fw::kDesktop, 1);
  // The catalogue starts afresh, as a scan starts it: every plug-in this upgrade works on has its
  // descriptor read again, and one it does not read (not installed, source gone) is later removed
  // from the list its install kept. Left in place, the sections of an earlier run would be
  // deleted one by one from the front of the file, each delete rewriting the rest of it.
  (void)zel::plugin::Catalogue::OfRun().Delete(); // may well be missing
  // Taken whole before the first plug-in is worked on: an uninstall that deletes a record then
  // neither skips nor repeats the plug-ins recorded after it.
  const std::vector<std::wstring> names = ListRecordedPlugins(root, *this);
  for (const std::wstring& name : names) MajorUpgradeOne(name, *progress);
  if (names.empty()) Log(L"No plugins found to Upgrade (MajorUpgrade)");
}

std::wstring Upgrades::UpgradeSource(const std::wstring& name, bool& readable) const {
  const std::wstring recorded = ReadInstallSource(name);
  readable = IsSourceReadable(recorded);
  if (readable || g_strSrcDir.empty()) return recorded;
  const std::wstring found = FindOnSourceDrive(name);
  if (found.empty() || !IsSourceReadable(found)) return recorded;
  Log(L"The source %s of plug-in %s cannot be read; the plug-in is taken from %s", recorded, name, found);
  readable = true;
  return found;
}

void Upgrades::MajorUpgradeOne(const std::wstring& name, InstallProgress& progress) {
  bool readable = false;
  const std::wstring source = UpgradeSource(name, readable);
  zelPlugin* plugin = m_run.Plugins().GetAt(m_run.Plugins().Add(std::make_unique<zelPlugin>(name, source)));
  Log(L"Updating plug-in %s from %s", name, source);
  // A recorded plug-in that is not installed is only passed on; the minor upgrade skips it too.
  // One whose install stopped half way is installed again from its source.
  const bool unfinished = !plugin->IsInstalled() && plugin->IsUnfinished();
  if (!plugin->IsInstalled() && !unfinished) return;
  if (!readable) {
    // An old drive or a share that is not connected says nothing about the plug-in: read as a
    // plug-in without a descriptor it would be judged blocked and removed.
    Log(L"The source %s of plug-in %s cannot be read; the installed plug-in is left as it is", source, name);
    m_sourceUnreadable.insert(plugin);
    m_run.Note(name, Action::kUpdate, Ending::kFailed,
               zel::support::Format(L"its source %s cannot be read; the installed plug-in is left as it is",
                                    source));
    return;
  }
  plugin->ReadSetupIni();
  if (!unfinished && !plugin->IsNewerThanInstalled()) {
    Log(L"Plugin %s is up to date, no MajorUpgrade Needed", name);
    return;
  }
  ShowWorkingOn(progress, name);
  // From here on every install of the run runs the upgrade programs of its plug-in.
  g_bMajorUpgrade = true;
  // A registry that could not be read says nothing about the plug-in's dependencies.
  if (plugin->GetDependencyCheckError() != 0) {
    Log(L"The dependencies of plug-in %s cannot be checked, rc= %d; the installed plug-in is left as it is",
        name, static_cast<int>(plugin->GetDependencyCheckError()));
    m_reinstallFailed.insert(plugin);
    m_run.Note(name, Action::kUpdate, Ending::kFailed, BlockedReason(*plugin));
    return;
  }
  if (plugin->IsBlocked()) {
    Log(L"New dependencies found in the migration of %s plugin will be uninstalled", name);
    plugin->Uninstall();
    zel::plugin::Outcome outcome = plugin->GetOutcome();
    outcome.action = Action::kDependencyRemoval;
    outcome.reasons.insert(outcome.reasons.begin(), BlockedReason(*plugin));
    m_run.Note(name, std::move(outcome));
    return;
  }
  Reinstall(*plugin);
}

void Upgrades::Reinstall(zelPlugin& plugin) {
  const bool installed = plugin.Install();
  m_run.Note(plugin, Action::kUpdate);
  if (installed) return;
  // Its record keeps the installed version (or the new one, whose program after the install
  // failed): a fix level must not go over either before the plug-in is whole again.
  m_reinstallFailed.insert(&plugin);
  const bool programFailed = plugin.GetOutcome().ending == Ending::kPartly;
  // The wizard has no window yet, so the box stands alone.
  zel::fw::MessageBox(zel::fw::kDesktop,
                      zel::fw::resources::LoadStringWithName(
                          programFailed ? IDS_PROGRAM_FAILED : IDS_NOT_INSTALLED, plugin.GetId()),
                      m_run.GetTitle(), zel::fw::Buttons::kOk);
  if (!programFailed) Log(L"Plugin %s was not re-installed, see previous messages", plugin.GetId());
}

void Upgrades::MinorUpgrade() {
  // Held open for the length of the updates, as the major upgrade holds it.
  CinReg root(zel::platform::kHkeyLocalMachine, zel::platform::kKeyAllAccess, nullptr);
  const std::unique_ptr<InstallProgress> progress = m_run.OpenInstallProgress(zel::fw::kDesktop, 1);
  // Each service update adds keys to its plug-in's section: the catalogue is put back section by
  // section, so that the file another program sees meanwhile is the one it has always seen.
  const std::wstring catalogue = zel::plugin::CataloguePath();
  zel::plugin::Catalogue& saved = zel::plugin::Catalogue::OfRun();
  zel::platform::ErrorCode error = 0;
  if (!saved.TakeOut(error))
    Log(L"The catalogue %s is updated where it lies, rc= %d", catalogue, static_cast<int>(error));
  for (int i = 0; i < m_run.GetPluginCount(); ++i) {
    zelPlugin* plugin = m_run.GetPlugin(i);
    if (!plugin->IsInstalled()) continue;
    if (m_sourceUnreadable.count(plugin) != 0) {
      Log(L"Plugin %s is not updated, its source %s could not be read", plugin->GetId(),
          plugin->GetSourceDir());
      continue;
    }
    if (m_reinstallFailed.count(plugin) != 0) {
      Log(L"Plugin %s is not updated: its new version could not be installed", plugin->GetId());
      continue;
    }
    ShowWorkingOn(*progress, plugin->GetId(), plugin->OffersServiceUpdate());
    saved.PutBackThrough(plugin->GetId());
    (void)plugin->ServiceUpdate(); // its outcome says how it went
    m_run.Note(*plugin, Action::kUpdate);
  }
  saved.PutBackAll();
}

} // namespace zel::operations
