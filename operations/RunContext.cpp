#include "operations/RunContext.h"

#include <algorithm>

#include "plugin/zelPlugin.h"

namespace zel::operations {

namespace {

// Stands in for the install progress window when the caller asked for none.
class NoInstallProgress : public InstallProgress {
public:
  void SetRange(int, int) override {}
  void SetStep(int) override {}
  void StepIt() override {}
  void SetText(const std::wstring&) override {}
  zel::fw::Window* AsOwner() override { return nullptr; }
};

} // namespace

RunContext::RunContext(PluginCollection& plugins, std::wstring title, InstallProgressFactory installProgress)
    : m_plugins(plugins), m_strTitle(std::move(title)), m_installProgress(std::move(installProgress)),
      m_outcomes(TheRunOutcomes()), m_firstOutcome(m_outcomes.Count()) {}

std::unique_ptr<InstallProgress> RunContext::OpenInstallProgress(zel::fw::Window* owner, int count) const {
  std::unique_ptr<InstallProgress> window = m_installProgress ? m_installProgress(owner) : nullptr;
  if (!window) window = std::make_unique<NoInstallProgress>();
  window->SetRange(0, count);
  window->SetStep(1);
  return window;
}

std::vector<PluginOutcome> RunContext::Outcomes() const {
  const auto& entries = m_outcomes.Entries();
  return {entries.begin() + static_cast<std::ptrdiff_t>(std::min(m_firstOutcome, entries.size())),
          entries.end()};
}

void RunContext::WriteClosingLines() const { m_outcomes.WriteClosingLines(*this, m_firstOutcome); }

void RunContext::SetCancelled() {
  m_bCancelled = true;
  m_outcomes.SetCancelled();
}

void RunContext::Note(const std::wstring& id, zel::plugin::Outcome outcome) const {
  m_outcomes.Merge(id, std::move(outcome), m_firstOutcome);
}

void RunContext::Note(const std::wstring& id, zel::plugin::Action action, zel::plugin::Ending ending,
                      const std::wstring& reason) const {
  zel::plugin::Outcome outcome{action, ending, {}};
  if (!reason.empty()) outcome.reasons.push_back(reason);
  Note(id, std::move(outcome));
}

void RunContext::Note(const zelPlugin& plugin, zel::plugin::Action action) const {
  zel::plugin::Outcome outcome = plugin.GetOutcome();
  outcome.action = action;
  Note(plugin.GetId(), std::move(outcome));
}

bool RunContext::LogUncheckedDependencies(const zelPlugin& plugin) const {
  const std::uint32_t rc = plugin.GetDependencyCheckError();
  if (rc == 0) return false;
  Log(L"Plug-in %s cannot be installed now: the registry could not be read to check its dependencies, rc= %d",
      plugin.GetId(), rc);
  return true;
}

} // namespace zel::operations
