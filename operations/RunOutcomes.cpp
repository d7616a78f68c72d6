/*
 * Keeps the run's per-plug-in outcomes in one vector, in the order they were added, and turns them
 * into what the run reports. Add appends, and Merge replaces an earlier entry of the same plug-in.
 * DescribeOutcome and Summarize read the entries through tables indexed by action and ending, and
 * WriteClosingLines logs both for the entries from a given index on, while ExitCode reads every
 * entry. Callers note Count() before their work and pass it as `first`, so that only that work is
 * written up; TheRunOutcomes hands out the one shared record.
 */
#include "operations/RunOutcomes.h"

#include <array>

#include "platform/Text.h"
#include "plugin/zelPlugin.h"
#include "support/Format.h"
#include "support/Clogger.h"

namespace zel::operations {
namespace {

using zel::plugin::Action;
using zel::plugin::Ending;

// The rows of kTexts and kDoneWords follow the values of Action, and the columns of kTexts those
// of Ending, because Index casts each value straight to a position; a new value needs a row or
// column added in that same order.
constexpr std::size_t kActions = 5;
constexpr std::size_t kEndings = 5;

// What each action came to, by ending: the words after "plug-in <id> ". Endings that are not good
// are followed by their reasons.
constexpr std::array<std::array<const wchar_t*, kEndings>, kActions> kTexts = {{
    // done, already so, partly, failed, cancelled
    {L"was installed", L"was already installed", L"was installed, but not completely", L"was not installed",
     L"was not installed: the installation was cancelled"},
    {L"was uninstalled", L"was not installed", L"was not uninstalled completely", L"was not uninstalled",
     L"was not uninstalled: the installation was cancelled"},
    {L"was updated", L"is up to date", L"was updated, but not completely", L"was not updated",
     L"was not updated: the update was cancelled"},
    {L"was repaired", L"needed no repair", L"was repaired, but not completely", L"was not repaired",
     L"was not repaired: the repair was cancelled"},
    {L"was uninstalled: its dependencies are no longer met",
     L"was not installed, and its dependencies are no longer met",
     L"was not uninstalled completely although its dependencies are no longer met",
     L"was not uninstalled although its dependencies are no longer met",
     L"was not uninstalled: the run was cancelled"},
}};

// The summary's words for a good ending of each action.
constexpr std::array<const wchar_t*, kActions> kDoneWords = {
    L"installed", L"uninstalled", L"updated", L"repaired", L"uninstalled for their dependencies"};

std::size_t Index(Action action) { return static_cast<std::size_t>(action); }
std::size_t Index(Ending ending) { return static_cast<std::size_t>(ending); }

} // namespace

void RunOutcomes::Add(const std::wstring& id, zel::plugin::Outcome outcome) {
  m_entries.push_back({id, std::move(outcome)});
}

void RunOutcomes::Add(const std::wstring& id, Action action, Ending ending,
                      std::vector<std::wstring> reasons) {
  Add(id, zel::plugin::Outcome{action, ending, std::move(reasons)});
}

void RunOutcomes::Merge(const std::wstring& id, zel::plugin::Outcome outcome, std::size_t first) {
  // Only the first matching entry from `first` on is looked at. Example: plug-in ab noted kDone
  // and then kAlreadySo still reads "was installed"; noted kFailed instead, the entry becomes the
  // failure. With no match, the outcome is appended at the end.
  for (std::size_t i = first; i < m_entries.size(); ++i) {
    if (!zel::text::EqualsNoCase(m_entries[i].id, id)) continue;
    if (outcome.ending != Ending::kAlreadySo) m_entries[i].outcome = std::move(outcome);
    return;
  }
  Add(id, std::move(outcome));
}

std::wstring DescribeOutcome(const PluginOutcome& entry) {
  const zel::plugin::Outcome& outcome = entry.outcome;
  std::wstring line = L"plug-in " + entry.id + L" " + kTexts[Index(outcome.action)][Index(outcome.ending)];
  // A removal for dependencies always says why; another good ending needs no reason.
  if (outcome.EndedWell() && outcome.action != Action::kDependencyRemoval) return line;
  // The reasons follow the text, the first after a colon and the rest after semicolons, as in
  // "plug-in ab was not installed: r1; r2".
  for (std::size_t i = 0; i < outcome.reasons.size(); ++i)
    line += (i == 0 ? L": " : L"; ") + outcome.reasons[i];
  return line;
}

std::wstring Summarize(const std::vector<PluginOutcome>& entries, std::size_t first) {
  std::array<int, kActions> done{};
  int alreadySo = 0, partly = 0, failed = 0, cancelled = 0;
  // Good endings are counted per action and the others across all actions, so installed,
  // installed, failed gives "2 installed, 1 failed", in the fixed order of the add calls below.
  for (std::size_t i = first; i < entries.size(); ++i) {
    const zel::plugin::Outcome& outcome = entries[i].outcome;
    switch (outcome.ending) {
    case Ending::kDone: ++done[Index(outcome.action)]; break;
    case Ending::kAlreadySo: ++alreadySo; break;
    case Ending::kPartly: ++partly; break;
    case Ending::kFailed: ++failed; break;
    case Ending::kCancelled: ++cancelled; break;
    }
  }
  std::wstring summary;
  const auto add = [&summary](int count, const wchar_t* words) {
    if (count == 0) return;
    if (!summary.empty()) summary += L", ";
    summary += std::to_wstring(count) + L" " + words;
  };
  for (std::size_t a = 0; a < kActions; ++a) add(done[a], kDoneWords[a]);
  add(alreadySo, L"unchanged (already so)");
  add(partly, L"done in part");
  add(failed, L"failed");
  add(cancelled, L"cancelled");
  return summary.empty() ? L"no plug-in was worked on" : summary;
}

void RunOutcomes::WriteClosingLines(const Clogger& log, std::size_t first) const {
  for (std::size_t i = first; i < m_entries.size(); ++i)
    log.Log(L"Result: %s", DescribeOutcome(m_entries[i]));
  log.Log(L"Summary: %s", Summarize(m_entries, first));
}

int RunOutcomes::ExitCode() const {
  // Every entry is looked at, whatever `first` a caller wrote, and one part-done or failed plug-in
  // gives kExitSomeFailed even when the run was also cancelled.
  for (const PluginOutcome& entry : m_entries) {
    const Ending ending = entry.outcome.ending;
    if (ending == Ending::kPartly || ending == Ending::kFailed) return kExitSomeFailed;
  }
  return m_bCancelled ? kExitCancelled : 0;
}

std::wstring BlockedReason(const zelPlugin& plugin) {
  // The checks run in this order and the first that holds gives the reason; the last line covers a
  // blocked plug-in that none of them explains.
  if (plugin.HasUnsafeIdentifier()) return L"its identifier is not a plain name";
  if (plugin.GetDependencyCheckError() != 0)
    return zel::support::Format(L"the registry could not be read to check its dependencies, rc= %d",
                                static_cast<int>(plugin.GetDependencyCheckError()));
  if (plugin.HasRefusedDescriptor()) return L"its SETUP.INI cannot be used (see dependency.txt)";
  if (plugin.HasReleaseMismatch())
    return L"it does not support this release of the client (see dependency.txt)";
  if (plugin.HasDependencyUnmet())
    return L"a part of the client it needs is not installed (see dependency.txt)";
  if (plugin.HasLanguageProblem())
    return L"it is not available in a language of the client (see dependency.txt)";
  return L"it cannot be installed on this PC (see dependency.txt)";
}

RunOutcomes& TheRunOutcomes() {
  // A function-local static, built on the first call and then the same object for every caller.
  static RunOutcomes outcomes;
  return outcomes;
}

} // namespace zel::operations
