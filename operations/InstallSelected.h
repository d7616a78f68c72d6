#pragma once
// The install of the user's selection: when the selection page is left, the PC is made to match its
// check list. Checked plug-ins that are missing are installed (during a major upgrade those that
// were on the PC before it are reinstalled as well), unchecked ones that are installed are removed.
//
//   SelectionInstall(run).Install(selection, sheet);
#include <cstdint>
#include <vector>

#include "operations/Selection.h"
#include "support/Clogger.h"

class InstallProgress;
class PluginCollection;
class zelPlugin;
namespace zel::fw {
class Window;
}

namespace zel::operations {

class RunContext;

class SelectionInstall : public Clogger {
public:
  explicit SelectionInstall(RunContext& run) : m_run(run) {}

  // Makes the PC match `selection`: installs the checked plug-ins that are missing (during a major
  // upgrade also reinstalls the checked ones that were on the PC before it), uninstalls the
  // unchecked ones that are installed. First writes "ProcessJreg" for the client and asks, with a
  // Retry/Cancel box owned by `owner` (the sheet; null: the desktop), until the install drive has
  // RequiredSpace(selection) bytes free; Cancel ends it with nothing installed or removed. A
  // plug-in offered twice (once per source tree) is acted on once: see ActingEntries. Each
  // outcome is logged; the selection page moves on in every case. An item outside the collection
  // is a programming error: std::invalid_argument, thrown before anything is written.
  void Install(const Selection& selection, zel::fw::Window* owner);

private:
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

  RunContext& m_run;
};

// The bytes `selection` needs on the install drive: the sum of GetRequiredSpace of the checked
// plug-ins that are not installed, each identifier counted once (whatever was checked before, so
// a running total kept while the user checks and unchecks cannot stand in for it).
std::uint64_t RequiredSpace(const PluginCollection& plugins, const Selection& selection);
// For every entry of `selection`, whether it is the one that decides for its identifier (names
// compared without regard to case): the first checked entry of that identifier, else its first
// entry. Every other entry of the identifier is passed over.
std::vector<bool> ActingEntries(const PluginCollection& plugins, const Selection& selection);

} // namespace zel::operations
