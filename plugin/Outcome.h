#pragma once
// What one plug-in's work of a run came to: the action taken and how it ended, with the reasons
// when it did not end well. The plug-in fills it where the work happens; the operations add it to
// the run's record (operations/RunOutcomes.h), from which the log's closing lines, the boxes, the
// last page and the exit code are all drawn.
#include <string>
#include <vector>

namespace zel::plugin {

enum class Action {
  kInstall,
  kUninstall,
  kUpdate, // a service update, or a major upgrade's reinstall
  kRepair,
  kDependencyRemoval, // uninstalled because its new source's dependencies are not met
};

enum class Ending {
  kDone,
  kAlreadySo, // nothing to do: already installed, not installed, up to date
  kPartly,    // begun and not finished: the reasons say what stayed
  kFailed,    // not done; the PC keeps what it had (or a record the next run finishes)
  kCancelled, // the user cancelled before it was begun
};

struct Outcome {
  Action action = Action::kInstall;
  Ending ending = Ending::kAlreadySo;
  // Each as the log says it, with its error code where there is one.
  std::vector<std::wstring> reasons;

  bool EndedWell() const { return ending == Ending::kDone || ending == Ending::kAlreadySo; }
};

} // namespace zel::plugin
