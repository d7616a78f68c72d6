#pragma once
// The wizard object: the holder of one run. Its constructor performs the work of the run's mode
// (source scan and screening of every plug-in for the install modes; silent install and upgrades
// for the others) and decides which pages the user is to see. This class keeps the non-visual
// part: the plug-in collection, the mode, the count of blocked plug-ins and the decided pages. The
// sheet and its pages are the wizard layer's (wizard/CzelPluginInstallSheet.h), built from
// GetPages().
//
// Start-up uses it as:
//   CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, CzelPluginStatus::Create,
//                                  CzelPluginStatusInstall::Create);
//   ShowWizard(wizard);          // not for MODE_SILENT
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "operations/PluginCollection.h"
#include "operations/RunOutcomes.h"
#include "operations/ScanProgress.h"
#include "operations/Selection.h"
#include "operations/WizardMode.h"
#include "support/Clogger.h"

class zelPlugin;
namespace zel::fw {
class Window;
}
namespace zel::platform {
class FileFinder;
}

// The pages a wizard can show, in the order they are always added.
enum class WizardPage { kDependencies, kSelection, kCompletion };

class CzelPluginInstallWizard : public Clogger {
public:
  // Performs the work of `mode` (see the class comment). `parent` is the owner window of the sheet;
  // start-up passes null. The install modes show a window made by `progress` while they scan and
  // read the plug-ins; without one they show none. The upgrades and the install of the selection
  // likewise show a window made by `installProgress`.
  CzelPluginInstallWizard(WizardMode mode, zel::fw::Window* parent,
                          const ScanProgressFactory& progress = nullptr,
                          const InstallProgressFactory& installProgress = nullptr);
  ~CzelPluginInstallWizard();
  CzelPluginInstallWizard(const CzelPluginInstallWizard&) = delete;
  CzelPluginInstallWizard& operator=(const CzelPluginInstallWizard&) = delete;

  // Finds the plug-ins of g_strSrcDir in the product-data and user-data trees and appends one
  // plug-in object per plug-in directory. True when the collection holds at least one plug-in.
  bool FindPlugins();
  // Signs on to the host and connects its share (share mode). False when that failed.
  bool MapHostShare();
  // Ends the connection to g_strSrcDir\VUDEDUR when MapHostShare made it in this run; a
  // connection the user had before the run is left alone. The result is not reported; a second
  // call does nothing.
  void CancelShareConnection();
  // Whether this run made the share connection and has not cancelled it yet.
  bool MadeShareConnection() const { return m_bMadeShareConnection; }
  // Installs the YES lines and uninstalls the NO lines of section "Plugins" of
  // g_strSilentIni\ZELSILENTPLG.INI, each with a plug-in object of its own; everything is
  // reported in the log only. False when the section is missing or empty.
  bool SilentInstall();
  // Reinstalls every recorded plug-in whose source offers a newer version than the installed one,
  // from the source its record names; each recorded plug-in joins the collection. A plug-in whose
  // newer version is blocked is uninstalled; one whose source cannot be read is left as it is.
  void MajorUpgrade();
  // Brings every installed plug-in of the collection to the fix level its source offers.
  void MinorUpgrade();

  // Makes the PC match the user's selection: installs the checked plug-ins that are missing (during
  // a major upgrade also reinstalls the checked ones that were on the PC before it), uninstalls the
  // unchecked ones that are installed. First writes "ProcessJreg" for the client and asks, with a
  // Retry/Cancel box owned by `owner` (the sheet; null: the desktop), until the install drive has
  // RequiredSpace(selection) bytes free; Cancel ends it with nothing installed or removed. A
  // plug-in offered twice (once per source tree) is acted on once: see ActingEntries. Each
  // outcome is logged; the selection page moves on in every case. An item outside the collection
  // is a programming error: std::invalid_argument, thrown before anything is written.
  void InstallSelected(const Selection& selection, zel::fw::Window* owner);
  // The bytes the selection needs on the install drive: the sum of GetRequiredSpace of the checked
  // plug-ins that are not installed, each identifier counted once (whatever was checked before, so
  // a running total kept while the user checks and unchecks cannot stand in for it).
  std::uint64_t RequiredSpace(const Selection& selection) const;
  // For every entry of `selection`, whether it is the one that decides for its identifier (names
  // compared without regard to case): the first checked entry of that identifier, else its first
  // entry. Every other entry of the identifier is passed over.
  std::vector<bool> ActingEntries(const Selection& selection) const;

  const PluginCollection& Plugins() const { return m_plugins; }
  PluginCollection& Plugins() { return m_plugins; }
  // Shorthands for the collection, as the pages use them.
  int GetPluginCount() const { return m_plugins.GetSize(); }
  zelPlugin* GetPlugin(int index) const { return m_plugins.GetAt(index); }

  WizardMode GetMode() const { return m_nMode; }
  int GetBlocked() const { return m_nBlocked; }
  const std::wstring& GetTitle() const { return m_strTitle; }
  zel::fw::Window* GetParentWindow() const { return m_pParent; }
  // The pages this run shows, in the order added.
  const std::vector<WizardPage>& GetPages() const { return m_pages; }
  // What this wizard's work came to, one outcome per plug-in, in the order it was done.
  std::vector<zel::operations::PluginOutcome> GetOutcomes() const;
  bool WasCancelled() const { return m_bCancelled; }

private:
  void AddPage(WizardPage page) { m_pages.push_back(page); }
  // Adds a plug-in's outcome to the run's record; a plug-in this wizard already has one for keeps
  // a single one: the later replaces it unless it only says there was nothing left to do.
  void Note(const std::wstring& id, zel::plugin::Outcome outcome) const;
  void Note(const std::wstring& id, zel::plugin::Action action, zel::plugin::Ending ending,
            const std::wstring& reason = {}) const;
  // The plug-in's outcome under the action the run took it for.
  void Note(const zelPlugin& plugin, zel::plugin::Action action) const;
  // The mode's work, one function per row of the mode table.
  void RunInstall(const ScanProgressFactory& progress);
  void RunSilent();
  void RunUpgrades();
  // Reads every scanned plug-in's descriptor and counts the blocked ones, stepping `progress`.
  void ScreenPlugins(ScanProgress& progress);

  // The scan's phases (FindPlugins.cpp). `locations` searches the trees, `probe` looks for each
  // candidate's SETUP.INI.
  bool SearchProductData(zel::platform::FileFinder& locations, std::wstring& pattern);
  void ScanProductData(zel::platform::FileFinder& locations, zel::platform::FileFinder& probe);
  void ScanUserData(zel::platform::FileFinder& locations, zel::platform::FileFinder& probe);
  // Whether `directory` holds a SETUP.INI; a directory that cannot be searched is logged with the
  // error code.
  bool HasDescriptor(zel::platform::FileFinder& probe, const std::wstring& directory) const;
  // False, with a log line, for a directory name that is not one plain name.
  bool IsUsableName(const std::wstring& name) const;
  void AddScannedPlugin(const std::wstring& name, const std::wstring& directory);

  // An install progress window owned by `owner`, its bar set to 0..count in steps of 1; a stand-in
  // that shows nothing when the wizard was given no factory.
  std::unique_ptr<InstallProgress> OpenInstallProgress(zel::fw::Window* owner, int count) const;

  // The install of the selection's steps (InstallSelected.cpp).
  void WriteProcessJreg() const;
  // False when the user cancelled the question about the space (logged with the figures).
  bool ConfirmSpace(std::uint64_t required, zel::fw::Window* owner) const;
  // Records every acting entry that would have changed the PC as cancelled.
  void NoteCancelled(const Selection& selection, const std::vector<bool>& acting) const;
  // After a removal that did not end well: the box that names the plug-in, owned as the install's.
  void ReportRemoval(const zelPlugin& plugin, InstallProgress& progress, zel::fw::Window* owner) const;
  void RemoveUnchecked(zelPlugin& plugin, InstallProgress& progress, zel::fw::Window* owner) const;
  void UpgradeChecked(zelPlugin& plugin, InstallProgress& progress, zel::fw::Window* owner) const;
  void InstallChecked(zelPlugin& plugin, InstallProgress& progress, zel::fw::Window* owner) const;
  // Reads the descriptor of `plugin` again when the collection holds a twin of it (the same
  // identifier from the other source tree), whose read may have replaced its catalogue section.
  void ReclaimCatalogue(zelPlugin& plugin) const;
  // Installs; on failure shows the "could not be installed" box owned by the progress window (or
  // by `owner` when there is none). True on success.
  bool InstallOrReport(zelPlugin& plugin, InstallProgress& progress, zel::fw::Window* owner) const;
  // For a blocked plug-in whose dependencies could not be checked (the registry could not be
  // read): logs that, with the error, in place of a dependency it would be blamed on, and returns
  // true. False, without a line, for a plug-in blocked for anything else.
  bool LogUncheckedDependencies(const zelPlugin& plugin) const;

  // The upgrades' steps (Upgrades.cpp).
  void MajorUpgradeOne(const std::wstring& name, InstallProgress& progress);
  // The directory the plug-in `name` is upgraded from: its recorded source when that can be read,
  // else its directory on the drive of g_strSrcDir; `readable` tells whether the result can be read.
  std::wstring UpgradeSource(const std::wstring& name, bool& readable) const;
  void Reinstall(zelPlugin& plugin);

  // The silent install's steps (SilentInstall.cpp). `budget` is the free space left for the
  // plug-ins still to be installed.
  void SilentLine(const std::wstring& line, std::uint64_t& budget);
  void SilentUninstall(const std::wstring& id);
  void SilentInstallOne(const std::wstring& id, std::uint64_t& budget);
  // The plug-in's directory in the product-data tree, else in the user-data tree; empty, with a
  // log line, when neither has it. `fromProductData` tells which tree it came from.
  std::wstring LocateSilentPlugin(const std::wstring& id, bool& fromProductData);

  PluginCollection m_plugins;
  std::wstring m_strTitle;
  WizardMode m_nMode;
  int m_nBlocked = 0;
  zel::fw::Window* m_pParent;
  std::vector<WizardPage> m_pages;
  bool m_bMadeShareConnection = false;
  InstallProgressFactory m_installProgress;
  // Installed plug-ins the major upgrade left as they are because their source could not be read:
  // the minor upgrade leaves them alone too, rather than lay a source's service files over a copy
  // that was never compared with it.
  std::set<const zelPlugin*> m_sourceUnreadable;
  // Plug-ins whose new version the major upgrade could not install: they keep the installed
  // version, and the minor upgrade lays no service file of the new one over it.
  std::set<const zelPlugin*> m_reinstallFailed;
  // The run's record, and where this wizard's part of it begins.
  zel::operations::RunOutcomes& m_outcomes;
  std::size_t m_firstOutcome;
  bool m_bCancelled = false;
};
