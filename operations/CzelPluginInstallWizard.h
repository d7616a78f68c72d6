#pragma once
// The wizard object: the holder of one run. Its constructor has the run's driver
// (operations/RunDriver.h) perform the work of the run's mode and keeps the pages it decides the
// user is to see. This class keeps the non-visual part: the plug-in collection, the mode, the count
// of blocked plug-ins and the decided pages. The sheet and its pages are the wizard layer's
// (wizard/CzelPluginInstallSheet.h), built from GetPages(). The operations themselves are types of
// their own (SilentInstaller, Upgrades, SelectionInstall) working on the run's RunContext.
//
// Start-up uses it as:
//   CzelPluginInstallWizard wizard(MODE_INSTALL, nullptr, CzelPluginStatus::Create,
//                                  CzelPluginStatusInstall::Create);
//   ShowWizard(wizard);          // not for MODE_SILENT
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "operations/PluginCollection.h"
#include "operations/RunContext.h"
#include "operations/RunDriver.h"
#include "operations/RunOutcomes.h"
#include "operations/ScanProgress.h"
#include "operations/Selection.h"
#include "operations/WizardMode.h"
#include "plugin/PluginId.h"
#include "support/Clogger.h"

class zelPlugin;
namespace zel::fw {
class Window;
}
namespace zel::platform {
class FileFinder;
}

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
  const PluginCollection& Plugins() const { return m_plugins; }
  PluginCollection& Plugins() { return m_plugins; }
  // Shorthands for the collection, as the pages use them.
  int GetPluginCount() const { return m_plugins.GetSize(); }
  zelPlugin* GetPlugin(int index) const { return m_plugins.GetAt(index); }

  WizardMode GetMode() const { return m_nMode; }
  int GetBlocked() const { return m_nBlocked; }
  const std::wstring& GetTitle() const { return m_run.GetTitle(); }
  zel::fw::Window* GetParentWindow() const { return m_pParent; }
  // The pages this run shows, in the order added.
  const std::vector<WizardPage>& GetPages() const { return m_pages; }
  // What this wizard's work came to, one outcome per plug-in, in the order it was done.
  std::vector<zel::operations::PluginOutcome> GetOutcomes() const { return m_run.Outcomes(); }
  bool WasCancelled() const { return m_run.WasCancelled(); }

private:
  // The scan's phases (FindPlugins.cpp). `locations` searches the trees, `probe` looks for each
  // candidate's SETUP.INI.
  bool SearchProductData(zel::platform::FileFinder& locations, std::wstring& pattern);
  void ScanProductData(zel::platform::FileFinder& locations, zel::platform::FileFinder& probe);
  void ScanUserData(zel::platform::FileFinder& locations, zel::platform::FileFinder& probe);
  // Whether `directory` holds a SETUP.INI; a directory that cannot be searched is logged with the
  // error code.
  bool HasDescriptor(zel::platform::FileFinder& probe, const std::wstring& directory) const;
  // The directory name as the plug-in's identifier; nullopt, with a log line, for a name that is not
  // one plain name.
  std::optional<zel::plugin::PluginId> UsableName(const std::wstring& name) const;
  void AddScannedPlugin(const zel::plugin::PluginId& id, const std::wstring& directory);

  PluginCollection m_plugins;
  // What the operations of this run share; holds a reference to m_plugins, made before it.
  zel::operations::RunContext m_run;
  WizardMode m_nMode;
  int m_nBlocked = 0;
  zel::fw::Window* m_pParent;
  std::vector<WizardPage> m_pages;
  bool m_bMadeShareConnection = false;
};
