#pragma once
// What every operation of one wizard run shares: the plug-in collection it works on, the title of
// its boxes, the install progress window it opens, and its part of the run's record of outcomes.
// The operations (SilentInstaller, Upgrades, SelectionInstall) and the run's driver each take it
// by reference; it calls none of them.
//
//   RunContext run(plugins, title, installProgress);
//   run.Note(plugin, Action::kInstall);   // after plugin.Install()
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "operations/PluginCollection.h"
#include "operations/RunOutcomes.h"
#include "operations/ScanProgress.h"
#include "plugin/Outcome.h"
#include "support/Clogger.h"

class zelPlugin;
namespace zel::fw {
class Window;
}

namespace zel::operations {

class RunContext : public Clogger {
public:
  RunContext(PluginCollection& plugins, std::wstring title, InstallProgressFactory installProgress);
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  PluginCollection& Plugins() const { return m_plugins; }
  int GetPluginCount() const { return m_plugins.GetSize(); }
  zelPlugin* GetPlugin(int index) const { return m_plugins.GetAt(index); }
  const std::wstring& GetTitle() const { return m_strTitle; }

  // Adds a plug-in's outcome to the run's record; a plug-in this run already has one for keeps
  // a single one: the later replaces it unless it only says there was nothing left to do.
  void Note(const std::wstring& id, zel::plugin::Outcome outcome) const;
  void Note(const std::wstring& id, zel::plugin::Action action, zel::plugin::Ending ending,
            const std::wstring& reason = {}) const;
  // The plug-in's outcome under the action the run took it for.
  void Note(const zelPlugin& plugin, zel::plugin::Action action) const;
  // What this run's work came to, one outcome per plug-in, in the order it was done.
  std::vector<PluginOutcome> Outcomes() const;
  // The "Result:" and "Summary:" lines of this run's part of the record.
  void WriteClosingLines() const;
  // The user cancelled the run before its work began.
  void SetCancelled();
  bool WasCancelled() const { return m_bCancelled; }

  // An install progress window owned by `owner`, its bar set to 0..count in steps of 1; a stand-in
  // that shows nothing when the run was given no factory.
  std::unique_ptr<InstallProgress> OpenInstallProgress(zel::fw::Window* owner, int count) const;

  // For a blocked plug-in whose dependencies could not be checked (the registry could not be
  // read): logs that, with the error, in place of a dependency it would be blamed on, and returns
  // true. False, without a line, for a plug-in blocked for anything else.
  bool LogUncheckedDependencies(const zelPlugin& plugin) const;

private:
  PluginCollection& m_plugins;
  std::wstring m_strTitle;
  InstallProgressFactory m_installProgress;
  // The run's record, and where this run's part of it begins.
  RunOutcomes& m_outcomes;
  std::size_t m_firstOutcome;
  bool m_bCancelled = false;
};

} // namespace zel::operations
