#pragma once
// The run's driver: the work of one wizard mode (source scan and screening of every plug-in for the
// install modes; silent install and upgrades for the others), and the pages it leaves for the
// modal display. The wizard's constructor runs it once:
//   RunDriver driver(run, [this] { return FindPlugins(); });
//   const RunPlan plan = driver.Run(mode, progress);
#include <functional>
#include <vector>

#include "operations/ScanProgress.h"
#include "operations/WizardMode.h"
#include "support/Clogger.h"

// The pages a wizard can show, in the order they are always added.
enum class WizardPage { kDependencies, kSelection, kCompletion };

namespace zel::operations {

class RunContext;

// What a run's work leaves for the display.
struct RunPlan {
  std::vector<WizardPage> pages;
  // The plug-ins the screening found blocked.
  int blocked = 0;
};

class RunDriver : public Clogger {
public:
  // `scan` finds the plug-ins of the source and adds them to the run's collection; true when it
  // found at least one.
  RunDriver(RunContext& run, std::function<bool()> scan) : m_run(run), m_scan(std::move(scan)) {}

  // Performs the work of `mode`. The install modes show a window made by `progress` while they
  // scan and read the plug-ins; without one they show none.
  RunPlan Run(WizardMode mode, const ScanProgressFactory& progress);

private:
  // The mode's work, one function per row of the mode table.
  void RunInstall(WizardMode mode, const ScanProgressFactory& progress, RunPlan& plan);
  void RunSilent();
  void RunUpgrades();
  // Reads every scanned plug-in's descriptor and returns the count of blocked ones, stepping
  // `progress`.
  int ScreenPlugins(ScanProgress& progress);

  RunContext& m_run;
  std::function<bool()> m_scan;
};

} // namespace zel::operations
