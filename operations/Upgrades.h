#pragma once
// The upgrades after a new release of the client: the major upgrade reinstalls every recorded
// plug-in whose source now holds a newer version, the minor upgrade then applies the service
// updates. Both work from the sources the records name, never from the run's command line, except
// that a source that cannot be read is looked for on the drive of the run's source when it has one.
//
//   Upgrades upgrades(run);
//   upgrades.MajorUpgrade();
//   upgrades.MinorUpgrade();   // skips what the major upgrade could not bring up to date
#include <set>
#include <string>

#include "support/Clogger.h"

class InstallProgress;
class zelPlugin;

namespace zel::operations {

class RunContext;

class Upgrades : public Clogger {
public:
  explicit Upgrades(const RunContext& run) : m_run(run) {}

  // Reinstalls every recorded plug-in whose source offers a newer version than the installed one,
  // from the source its record names; each recorded plug-in joins the collection. A plug-in whose
  // newer version is blocked is uninstalled; one whose source cannot be read is left as it is.
  void MajorUpgrade();
  // Brings every installed plug-in of the collection to the fix level its source offers.
  void MinorUpgrade();

private:
  void MajorUpgradeOne(const std::wstring& name, InstallProgress& progress);
  // The directory the plug-in `name` is upgraded from: its recorded source when that can be read,
  // else its directory on the drive of g_strSrcDir; `readable` tells whether the result can be read.
  std::wstring UpgradeSource(const std::wstring& name, bool& readable) const;
  void Reinstall(zelPlugin& plugin);

  const RunContext& m_run;
  // Installed plug-ins the major upgrade left as they are because their source could not be read:
  // the minor upgrade leaves them alone too, rather than lay a source's service files over a copy
  // that was never compared with it.
  std::set<const zelPlugin*> m_sourceUnreadable;
  // Plug-ins whose new version the major upgrade could not install: they keep the installed
  // version, and the minor upgrade lays no service file of the new one over it.
  std::set<const zelPlugin*> m_reinstallFailed;
};

} // namespace zel::operations
