#pragma once
// Until the framework has its wizard-style property sheet, a wizard's modal display can only say
// which pages it would show. RecordWizardPages does that where it can be seen:
//   headless: a record "wizard" in the transcript, with the sheet's title and one "page" field per
//             page in display order (no "page" field when there is none);
//   qt, none: nothing (no page can be shown yet, so nothing waits for the user).
// The record is written as
//   wizard
//     title: <title>
//     page: <name>
//     ...
#include <string>
#include <vector>

namespace zel::fw {

void RecordWizardPages(const std::wstring& title, const std::vector<std::wstring>& pages);

} // namespace zel::fw
