// Removing every plug-in when the client product is removed: each installed plug-in the registry
// records is uninstalled, then the record's root and the plug-in directory go when nothing is left
// in them.
#include <set>
#include <string>

#include "operations/RecordedPlugins.h"
#include "operations/RemoveRepair.h"
#include "operations/RunOutcomes.h"
#include "platform/Platform.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Clogger.h"
#include "support/Globals.h"

namespace pf = zel::platform;

namespace zel::operations {
namespace {

// The key whose "Plugins" subkey is the plug-in root.
const std::wstring kComponentKey = std::wstring(CinReg::kComponentsKey) + L"\\Halden Stratos";
// An uninstall needs nothing of a source: the record and the list the install kept say what to remove.
constexpr wchar_t kUninstallSource[] = L"uninstall";

enum class Outcome {
  kRemoved,      // uninstalled, and its subkey is gone
  kNotInstalled, // recorded, but its record says it is not installed: passed over
  kFailed,       // the uninstall failed, or left the subkey behind
};

bool IsRecorded(const std::wstring& name) {
  CinReg record(pf::kHkeyLocalMachine, pf::kKeyRead, name);
  return record.GetStatus() == pf::err::kSuccess;
}

Outcome UninstallRecorded(const std::wstring& name, const Clogger& log, RunOutcomes& outcomes) {
  zelPlugin plugin(name, kUninstallSource);
  log.Log(L"Plugins to uninstall %s", name);
  // An install or removal that stopped half way is finished too.
  if (!plugin.IsInstalled() && !plugin.IsUnfinished()) return Outcome::kNotInstalled;
  const bool uninstalled = plugin.Uninstall();
  zel::plugin::Outcome outcome = plugin.GetOutcome();
  if (uninstalled && IsRecorded(name)) {
    log.Log(
        L"The registry record of plug-in %s is still there after its uninstall; it is not uninstalled again",
        name);
    outcome.ending = zel::plugin::Ending::kPartly;
    outcome.reasons.push_back(L"its registry record is still there");
  }
  outcomes.Add(name, std::move(outcome));
  if (uninstalled && outcomes.Entries().back().outcome.ending == zel::plugin::Ending::kDone)
    return Outcome::kRemoved;
  log.Log(L"Unable to uninstall plugin %s", name);
  return Outcome::kFailed;
}

// Starting over after each removal lets the enumeration index stay right while subkeys go. Only a
// subkey that is really gone restarts it, and a name that failed is not tried again, so the walk
// ends: every restart has one subkey fewer to visit.
void UninstallRecordedPlugins(const Clogger& log, RunOutcomes& outcomes) {
  CinReg root(pf::kHkeyLocalMachine, pf::kKeyAllAccess, nullptr);
  std::set<std::wstring> visitedOnce; // failed uninstalls and unusable names
  for (std::wstring name = root.EnumNextSubkey(); !name.empty(); name = root.EnumNextSubkey()) {
    if (visitedOnce.count(name) != 0) continue;
    if (!IsUsableRecordName(name, log)) {
      visitedOnce.insert(name);
      continue;
    }
    switch (UninstallRecorded(name, log, outcomes)) {
    case Outcome::kRemoved: root.RestartEnum(); break;
    case Outcome::kFailed: visitedOnce.insert(name); break;
    case Outcome::kNotInstalled: break;
    }
  }
}

} // namespace

void RemoveAllPlugins(const Clogger& log) {
  RunOutcomes& outcomes = TheRunOutcomes();
  const std::size_t first = outcomes.Count();
  UninstallRecordedPlugins(log, outcomes);
  {
    // The non-recursive delete succeeds only when no plug-in subkey is left; one that stays keeps
    // its record, and the root with it, on purpose.
    CinReg component(kComponentKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
    (void)component.DeleteSubkey(L"Plugins");
  }
  const std::wstring directory = g_strInstallPath + L"\\Plugins";
  if (pf::Sys().removeDirectory(directory) != pf::err::kSuccess)
    log.Log(L"Unable to delete %s directory ", directory);
  outcomes.WriteClosingLines(log, first);
}

} // namespace zel::operations
