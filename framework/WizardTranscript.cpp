#include "framework/WizardTranscript.h"

#include "framework/Backend.h"
#include "framework/headless/HeadlessBackend.h"

namespace zel::fw {

void RecordWizardPages(const std::wstring& title, const std::vector<std::wstring>& pages) {
  // Only a headless run has somewhere to put the record; choosing first keeps a run without a
  // display from making a back end just to discard it.
  if (detail::ChooseBackend() != Backend::kHeadless && !detail::ExistingBackend()) return;
  auto* headless = dynamic_cast<headless::HeadlessBackend*>(&detail::ActiveBackend());
  if (!headless) return;
  headless->Record().Record(L"wizard");
  headless->Record().Field(L"title", title);
  for (const std::wstring& page : pages) headless->Record().Field(L"page", page);
}

} // namespace zel::fw
