/*
 * Puts the user's check list into effect. Install first totals the space the selection needs,
 * writes the ProcessJreg value and asks for that space. A cancel at that question changes nothing
 * on the PC and only records cancelled outcomes. Otherwise the entries are walked in selection
 * order with one progress step each: entries passed over by ActingEntries are only logged,
 * unchecked ones go to RemoveUnchecked, and checked ones go to UpgradeChecked during a major
 * upgrade or to InstallChecked otherwise. Every outcome goes to the shared RunContext, which
 * writes its closing lines on both paths.
 */
#include "operations/InstallSelected.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Framework.h"
#include "operations/RunContext.h"
#include "operations/ScanProgress.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"
#include "support/StringIds.h"

namespace zel::operations {

namespace pf = zel::platform;

namespace {

constexpr wchar_t kInstallKey[] = L"Software\\Norvik\\Vantix\\CurrentVersion\\Install";
constexpr wchar_t kProcessJreg[] = L"ProcessJreg";

using zel::plugin::Action;
using zel::plugin::Ending;

} // namespace

// Example with identifiers compared without case: entries [A unchecked, B checked, a checked]
// first map A to 0 and B to 1. The checked "a" at 2 then replaces the unchecked A, so the result
// is [false, true, true].
std::vector<bool> ActingEntries(const PluginCollection& plugins, const Selection& selection) {
  // The entry that decides for each identifier, by position in the selection.
  std::map<std::wstring, std::size_t, zel::text::NoCaseLess> deciding;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    const std::wstring& id = plugins.GetAt(selection[i].item)->GetId();
    // emplace keeps the position already stored for a known identifier, and added tells a first
    // sighting from a repeat; NoCaseLess makes "A" and "a" one key.
    const auto [at, added] = deciding.emplace(id, i);
    // A checked twin takes over from an unchecked one seen before it: a plug-in the user wants is
    // never removed because its other copy was left unchecked.
    if (!added && selection[i].checked && !selection[at->second].checked) at->second = i;
  }
  // Positions never chosen stay false, and the map writes by index, so its sort order has no
  // effect on the result.
  std::vector<bool> acting(selection.size(), false);
  for (const auto& entry : deciding) acting[entry.second] = true;
  return acting;
}

// Only the deciding entry of an identifier is summed: two checked copies of a missing 10 MB
// plug-in add 10 MB, not 20.
std::uint64_t RequiredSpace(const PluginCollection& plugins, const Selection& selection) {
  const std::vector<bool> acting = ActingEntries(plugins, selection);
  std::uint64_t required = 0;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (!acting[i] || !selection[i].checked) continue;
    zelPlugin* plugin = plugins.GetAt(selection[i].item);
    // An installed plug-in adds nothing, whether it is checked or not.
    if (!plugin->IsInstalled()) required += plugin->GetRequiredSpace();
  }
  return required;
}

void SelectionInstall::Install(const Selection& selection, zel::fw::Window* owner) {
  // Taken from the final check states before anything is written: a selection that names no
  // plug-in of the collection stops here.
  const std::uint64_t required = RequiredSpace(m_run.Plugins(), selection);
  g_dwRequiredSpace = required;
  // The value is written before the space question, so it is set even when the user then cancels.
  WriteProcessJreg();
  // Gives the same flags as the call inside RequiredSpace, because both come from the same
  // selection and collection.
  const std::vector<bool> acting = ActingEntries(m_run.Plugins(), selection);
  // The run is marked cancelled before the cancelled outcomes are noted, and the closing lines are
  // written here just as on the normal path.
  if (!ConfirmSpace(required, owner)) {
    m_run.SetCancelled();
    NoteCancelled(selection, acting);
    m_run.WriteClosingLines();
    return;
  }

  // The progress is sized for every entry, passed-over twins included, because StepIt runs once
  // for each entry.
  const std::unique_ptr<InstallProgress> progress =
      m_run.OpenInstallProgress(owner, static_cast<int>(selection.size()));
  for (std::size_t i = 0; i < selection.size(); ++i) {
    progress->StepIt();
    zelPlugin& plugin = *m_run.GetPlugin(selection[i].item);
    // The twin check comes first, so the unchecked state of a passed-over copy never leads to a
    // removal.
    if (!acting[i]) {
      Log(L"Plugin %s is offered twice; the entry from %s is passed over", plugin.GetId(),
          plugin.GetSourceDir());
    } else if (!selection[i].checked) {
      RemoveUnchecked(plugin, *progress, owner);
    } else if (g_bMajorUpgrade) {
      UpgradeChecked(plugin, *progress, owner);
    } else {
      InstallChecked(plugin, *progress, owner);
    }
  }
  m_run.WriteClosingLines();
}

// A checked entry counts as a cancelled install when it is missing or a major upgrade is on. An
// unchecked entry counts as a cancelled uninstall when it is installed or unfinished. A checked,
// installed plug-in outside an upgrade records nothing.
void SelectionInstall::NoteCancelled(const Selection& selection, const std::vector<bool>& acting) const {
  for (std::size_t i = 0; i < selection.size(); ++i) {
    if (!acting[i]) continue;
    zelPlugin& plugin = *m_run.GetPlugin(selection[i].item);
    const bool installed = plugin.IsInstalled();
    if (selection[i].checked && (!installed || g_bMajorUpgrade))
      m_run.Note(plugin.GetId(), Action::kInstall, Ending::kCancelled);
    if (!selection[i].checked && (installed || plugin.IsUnfinished()))
      m_run.Note(plugin.GetId(), Action::kUninstall, Ending::kCancelled);
  }
}

void SelectionInstall::WriteProcessJreg() const {
  // Left for the client product's own setup; nothing here reads it back.
  CinReg install(kInstallKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
  install.WriteDword(kProcessJreg, 1);
}

bool SelectionInstall::ConfirmSpace(std::uint64_t required, zel::fw::Window* owner) const {
  // The free space is read again on each pass, so Retry sees space freed in the meantime. For
  // example, with 500 bytes required and 300 free, the box appears; once 250 more bytes are freed,
  // the next pass reads 550 and returns true.
  for (;;) {
    std::uint64_t free = 0;
    if (const pf::ErrorCode rc = pf::Sys().getDiskFreeSpace(g_strInstallPath, free); rc != 0) {
      // Without a figure the user is not held back: each install reports its own failure.
      Log(L"The free space on %s cannot be determined, rc= %d; the selected plug-ins are installed without a "
          L"space check",
          g_strInstallPath, rc);
      return true;
    }
    if (free >= required) return true;
    const zel::fw::Answer answer = zel::fw::MessageBox(owner, zel::fw::resources::LoadString(IDS_NO_SPACE),
                                                       m_run.GetTitle(), zel::fw::Buttons::kRetryCancel);
    if (answer != zel::fw::Answer::kRetry) {
      Log(L"The selected plug-ins need %llu bytes on %s and %llu are free: the user cancelled the "
          L"installation, "
          L"nothing was installed or removed",
          required, g_strInstallPath, free);
      return false;
    }
  }
}

void SelectionInstall::RemoveUnchecked(zelPlugin& plugin, InstallProgress& progress,
                                       zel::fw::Window* owner) const {
  // An install that stopped half way shows unchecked: left so, what it laid down goes.
  if (!plugin.IsInstalled() && !plugin.IsUnfinished()) return;
  progress.SetText(zel::fw::resources::LoadStringWithName(IDS_UNINSTALLING, plugin.GetId()));
  const bool removed = plugin.Uninstall();
  // The outcome is noted from the plug-in before the result is checked, so a failed removal is
  // recorded too.
  m_run.Note(plugin, Action::kUninstall);
  if (removed) return;
  Log(L"Unable to uninstall plugin %s", plugin.GetId());
  ReportRemoval(plugin, progress, owner);
}

void SelectionInstall::ReportRemoval(const zelPlugin& plugin, InstallProgress& progress,
                                     zel::fw::Window* owner) const {
  // When the progress window can own a box, the box is placed over it; otherwise the sheet or the
  // desktop owns it.
  zel::fw::Window* boxOwner = progress.AsOwner() ? progress.AsOwner() : owner;
  zel::fw::MessageBox(boxOwner, zel::fw::resources::LoadStringWithName(IDS_NOT_REMOVED, plugin.GetId()),
                      m_run.GetTitle(), zel::fw::Buttons::kOk);
}

void SelectionInstall::UpgradeChecked(zelPlugin& plugin, InstallProgress& progress,
                                      zel::fw::Window* owner) const {
  // A listed plug-in is reinstalled from the source recorded for it before the upgrade.
  const bool listed = plugin.ReadPreviousSource();
  // When the plug-in is not listed but is installed, it is kept as it is and no outcome is
  // recorded. When it is neither listed nor installed, it is installed like a new plug-in.
  if (!listed && plugin.IsInstalled()) return;
  ReclaimCatalogue(plugin);
  if (plugin.IsBlocked()) {
    // The extra log line is written only when LogUncheckedDependencies returns false; the failure
    // is noted either way.
    if (!m_run.LogUncheckedDependencies(plugin))
      Log(L"The plugin %s has dependencies that cannot be met and will not be upgraded", plugin.GetId());
    m_run.Note(plugin.GetId(), Action::kInstall, Ending::kFailed, BlockedReason(plugin));
    return;
  }
  Log(L"Installing: %s", plugin.GetId());
  progress.SetText(zel::fw::resources::LoadStringWithName(IDS_INSTALLING, plugin.GetId()));
  if (!InstallOrReport(plugin, progress, owner)) {
    Log(L"Plugin %s was not upgraded, see previous messages", plugin.GetId());
  }
}

void SelectionInstall::InstallChecked(zelPlugin& plugin, InstallProgress& progress,
                                      zel::fw::Window* owner) const {
  if (plugin.IsInstalled()) {
    Log(L"Plugin %s already installed on PC", plugin.GetId());
    // A plug-in that is already there is recorded as kAlreadySo, not skipped silently.
    m_run.Note(plugin.GetId(), Action::kInstall, Ending::kAlreadySo);
    return;
  }
  ReclaimCatalogue(plugin);
  Log(L"Installing: %s", plugin.GetId());
  progress.SetText(zel::fw::resources::LoadStringWithName(IDS_INSTALLING, plugin.GetId()));
  if (plugin.IsBlocked()) {
    if (!m_run.LogUncheckedDependencies(plugin))
      Log(L"The plugin %s has dependencies that cannot be met and will not be installed", plugin.GetId());
    m_run.Note(plugin.GetId(), Action::kInstall, Ending::kFailed, BlockedReason(plugin));
    return;
  }
  if (!InstallOrReport(plugin, progress, owner)) {
    Log(L"Plugin %s was not installed, see previous messages", plugin.GetId());
  }
}

void SelectionInstall::ReclaimCatalogue(zelPlugin& plugin) const {
  // Twins share the catalogue section of their identifier, and the one read last holds it: read
  // this one again so that its install copies the files of its own descriptor.
  for (int i = 0; i < m_run.GetPluginCount(); ++i) {
    const zelPlugin* other = m_run.GetPlugin(i);
    // The plug-in itself is skipped by address, and the search stops at the first other plug-in
    // with the same identifier; one read is enough however many twins there are.
    if (other == &plugin || !zel::text::EqualsNoCase(other->GetId(), plugin.GetId())) continue;
    Log(L"Plugin %s is offered from two directories; its descriptor is read again from %s", plugin.GetId(),
        plugin.GetSourceDir());
    plugin.ReadSetupIni();
    return;
  }
}

bool SelectionInstall::InstallOrReport(zelPlugin& plugin, InstallProgress& progress,
                                       zel::fw::Window* owner) const {
  const bool installed = plugin.Install();
  // The outcome is noted from the plug-in whether Install succeeded or not.
  m_run.Note(plugin, Action::kInstall);
  if (installed) return true;
  // Installed whole but for the program after it: the box must not say it is not there.
  const bool programFailed = plugin.GetOutcome().ending == Ending::kPartly;
  zel::fw::Window* boxOwner = progress.AsOwner() ? progress.AsOwner() : owner;
  // Every failed ending other than kPartly gets the not-installed text.
  zel::fw::MessageBox(boxOwner,
                      zel::fw::resources::LoadStringWithName(
                          programFailed ? IDS_PROGRAM_FAILED : IDS_NOT_INSTALLED, plugin.GetId()),
                      m_run.GetTitle(), zel::fw::Buttons::kOk);
  return false;
}

} // namespace zel::operations
