#pragma once
// The record of one run: each plug-in's outcome, in the order the work was done, and whether the
// user cancelled. Every ending the run reports comes from here: the log's closing lines, the boxes
// that follow a failure, the wizard's last page and the process's exit code.
//
//   RunOutcomes& outcomes = zel::operations::TheRunOutcomes();
//   const std::size_t first = outcomes.Count();
//   ... outcomes.Add(plugin.GetId(), plugin.GetOutcome()); ...
//   outcomes.WriteClosingLines(log, first);
#include <cstddef>
#include <string>
#include <vector>

#include "plugin/Outcome.h"

class Clogger;
class zelPlugin;

namespace zel::operations {

struct PluginOutcome {
  std::wstring id;
  zel::plugin::Outcome outcome;
};

class RunOutcomes {
public:
  void Add(const std::wstring& id, zel::plugin::Outcome outcome);
  void Add(const std::wstring& id, zel::plugin::Action action, zel::plugin::Ending ending,
           std::vector<std::wstring> reasons = {});
  // Keeps one outcome per plug-in among the entries from `first` on: a later outcome of the same
  // plug-in (names compared without regard to case) takes the place of the earlier one, unless it
  // only says there was nothing left to do.
  void Merge(const std::wstring& id, zel::plugin::Outcome outcome, std::size_t first);
  std::size_t Count() const { return m_entries.size(); }
  const std::vector<PluginOutcome>& Entries() const { return m_entries; }

  // The user cancelled the run before its work began.
  void SetCancelled() { m_bCancelled = true; }

  // One "Result: ..." line for each outcome from `first` on, then one "Summary: ..." line that
  // counts them.
  void WriteClosingLines(const Clogger& log, std::size_t first = 0) const;

  // The exit code this record asks for: 0 when every plug-in ended well, kExitSomeFailed when one
  // failed or was done in part, kExitCancelled when the user cancelled and nothing failed.
  int ExitCode() const;
  static constexpr int kExitSomeFailed = 4;
  static constexpr int kExitCancelled = 5;

private:
  std::vector<PluginOutcome> m_entries;
  bool m_bCancelled = false;
};

// The one record of this process's run.
RunOutcomes& TheRunOutcomes();

// Why a blocked plug-in cannot be installed, in the words of a reason.
std::wstring BlockedReason(const zelPlugin& plugin);

// The closing line of one outcome, without its "Result: " ("plug-in X was installed", ...).
std::wstring DescribeOutcome(const PluginOutcome& entry);
// The summary of outcomes [first, end), without its "Summary: " ("2 installed, 1 failed").
std::wstring Summarize(const std::vector<PluginOutcome>& entries, std::size_t first = 0);

} // namespace zel::operations
