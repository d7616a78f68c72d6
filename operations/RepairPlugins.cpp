// Repairing the installed plug-ins: each is installed again from the source it came from (or its
// directory on the run's source drive), and removed when that source's copy can no longer be
// installed on this client.
#include <cstdint>
#include <string>

#include "framework/Framework.h"
#include "operations/RecordedPlugins.h"
#include "operations/RemoveRepair.h"
#include "operations/RunOutcomes.h"
#include "platform/Platform.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Clogger.h"
#include "support/Format.h"
#include "support/StringIds.h"

namespace pf = zel::platform;
using zel::fw::resources::LoadString;
using zel::fw::resources::LoadStringWithName;

namespace zel::operations {
namespace {

using zel::plugin::Action;
using zel::plugin::Ending;

// The recorded source, else the plug-in's directory on the source drive; empty (and logged) when
// there is neither.
std::wstring FindRepairSource(const std::wstring& name, const Clogger& log) {
  std::wstring source = ReadInstallSource(name);
  if (!source.empty()) return source;
  source = FindOnSourceDrive(name);
  if (source.empty())
    log.Log(L"Plug-in %s cannot be repair, the plugin was not found in the Source Directory", name);
  return source;
}

// A source whose SETUP.INI cannot be read (a drive that is gone, a share that is not connected)
// says nothing about the plug-in: read as it is, it would block the plug-in and have it removed.
// The copy on the source drive may stand in for it; empty when neither can be read.
std::wstring ReadableSource(const std::wstring& name, const std::wstring& source) {
  if (IsSourceReadable(source)) return source;
  const std::wstring fallback = FindOnSourceDrive(name);
  return IsSourceReadable(fallback) ? fallback : std::wstring();
}

zel::plugin::Outcome Failed(std::wstring reason) {
  return {Action::kRepair, Ending::kFailed, {std::move(reason)}};
}

zel::plugin::Outcome Reinstall(zelPlugin& plugin, const std::wstring& name, const Clogger& log) {
  plugin.ReadSetupIni();
  // A registry that could not be read says nothing about the plug-in's dependencies.
  if (plugin.GetDependencyCheckError() != 0) {
    log.Log(
        L"The dependencies of plug-in %s cannot be checked, rc= %d; the installed plug-in is left as it is",
        name, static_cast<int>(plugin.GetDependencyCheckError()));
    return Failed(BlockedReason(plugin));
  }
  if (plugin.IsBlocked()) {
    const std::wstring reason = BlockedReason(plugin);
    log.Log(L"Plug-in %s can no longer be installed from %s and will be uninstalled: %s", name,
            plugin.GetSourceDir(), reason);
    (void)plugin.Uninstall(); // its outcome says how it went
    zel::plugin::Outcome outcome = plugin.GetOutcome();
    outcome.action = Action::kDependencyRemoval;
    outcome.reasons.insert(outcome.reasons.begin(), reason);
    return outcome;
  }
  const bool installed = plugin.Install();
  zel::plugin::Outcome outcome = plugin.GetOutcome();
  outcome.action = Action::kRepair;
  if (installed) return outcome;
  // Installed whole but for the program after it: the box must not say it is not there.
  const bool programFailed = outcome.ending == Ending::kPartly;
  zel::fw::MessageBox(zel::fw::kDesktop,
                      LoadStringWithName(programFailed ? IDS_PROGRAM_FAILED : IDS_NOT_INSTALLED, name),
                      LoadString(IDS_WIZARD_TITLE), zel::fw::Buttons::kOk);
  if (!programFailed) log.Log(L"Plugin %s was not re-installed, see previous messages", name);
  return outcome;
}

void RepairRecorded(const std::wstring& name, const Clogger& log, RunOutcomes& outcomes) {
  const std::wstring recorded = FindRepairSource(name, log);
  if (recorded.empty()) {
    // Only an installed plug-in had something to repair.
    if (zelPlugin(name, L"repair").IsInstalled())
      outcomes.Add(name, Failed(L"it was not found in the Source Directory"));
    return;
  }
  const std::wstring source = ReadableSource(name, recorded);
  zelPlugin plugin(name, source.empty() ? recorded : source);
  log.Log(L"Plug-in to Repair %s", name);
  // A plug-in that is recorded but not installed is left alone, unless an install of it stopped
  // half way: the repair completes it.
  if (!plugin.IsInstalled() && !plugin.IsUnfinished()) return;
  if (source.empty()) {
    log.Log(L"Plug-in %s was not repaired: the SETUP.INI of its source %s cannot be read and it was not "
            L"found in the Source Directory; the installed plug-in is left as it is",
            name, recorded);
    outcomes.Add(name,
                 Failed(zel::support::Format(L"the SETUP.INI of its source %s cannot be read", recorded)));
    return;
  }
  if (source != recorded)
    log.Log(L"Plug-in %s: the SETUP.INI of its source %s cannot be read; it is repaired from %s", name,
            recorded, source);
  outcomes.Add(name, Reinstall(plugin, name, log));
}

} // namespace

void RepairPlugins(const Clogger& log) {
  CinReg root(pf::kHkeyLocalMachine, pf::kKeyAllAccess, nullptr);
  // One snapshot: an uninstall on the way deletes a subkey without skipping the one after it.
  RunOutcomes& outcomes = TheRunOutcomes();
  const std::size_t first = outcomes.Count();
  for (const std::wstring& name : ListRecordedPlugins(root, log)) RepairRecorded(name, log, outcomes);
  outcomes.WriteClosingLines(log, first);
}

} // namespace zel::operations
