#pragma once
// The wizard's three pages (templates 121, 112 and 120) as the tool fills them, with sample
// plug-ins and the current resource library's strings, in a sheet whose direction is decided when
// its window is made. The screenshots of every back end show them.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "framework/Framework.h"
#include "framework/PropertySheet.h"

namespace zel::fw::testing_support {

// The library's string `id` with its %s replaced by `plugin`.
inline std::wstring WithId(std::uint32_t id, const std::wstring& plugin) {
  std::wstring text = resources::LoadString(id);
  const std::size_t at = text.find(L"%s");
  if (at != std::wstring::npos) text.replace(at, 2, plugin);
  return text;
}

struct ReportDemo : PropertyPage {
  ReportDemo() : PropertyPage(121) {}
  bool OnInitDialog() override {
    using resources::LoadString;
    SetDlgItemText(1016, LoadString(4012));
    report.Attach(*this, 1015);
    report.ShowBothScrollBars();
    report.SetWindowText(LoadString(4036) + LoadString(4028) + L"\r\n  NORVIK.ATLAS\r\n" + LoadString(4037) +
                         L"\r\n    " + LoadString(4072) + L"\r\n    " + LoadString(4078) + L"\r\n\r\n" +
                         LoadString(4036) + WithId(4020, L"NORVIK.TELEMETRY"));
    return true;
  }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_NEXT);
    return true;
  }
  Edit report;
};

struct ChoiceDemo : PropertyPage {
  ChoiceDemo() : PropertyPage(112) { SetHasHelp(false); }
  bool OnInitDialog() override {
    SetWindowText(resources::LoadString(4025));
    SetDlgItemText(1013, resources::LoadString(4027));
    list.Attach(*this, 1014);
    for (const wchar_t* id : {L"NORVIK.LEDGER", L"NORVIK.NOTES", L"NORVIK.COUNSEL"}) list.AddString(id);
    list.SetCheck(0, 1);
    list.SetCheck(2, 1);
    list.SetCurSel(1);
    SetDlgItemText(1024, L"1250");
    return true;
  }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return true;
  }
  CheckListBox list;
};

struct DoneDemo : PropertyPage {
  DoneDemo() : PropertyPage(120) { SetHasHelp(false); }
  bool OnSetActive() override {
    GetSheet()->SetWizardButtons(PSWIZB_FINISH);
    removed.Attach(*this, 1017);
    installed.Attach(*this, 1018);
    removed.AddString(L"NORVIK.NOTES");
    installed.AddString(L"NORVIK.LEDGER");
    installed.AddString(L"NORVIK.COUNSEL");
    return true;
  }
  ListBox removed, installed;
};

// A sheet titled from the library that decides its direction when its window is made.
struct DemoSheet : PropertySheet {
  explicit DemoSheet(bool rightToLeft) : PropertySheet(resources::LoadString(4025)), rtl(rightToLeft) {}
  bool OnInitDialog() override {
    SetRightToLeft(rtl);
    return true;
  }
  bool rtl;
};

// The three pages in order in a wizard (the pages outlive the sheet).
struct DemoWizard {
  ReportDemo report;
  ChoiceDemo choice;
  DoneDemo done;
  DemoSheet sheet;

  explicit DemoWizard(bool rightToLeft) : sheet(rightToLeft) {
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{&report, &choice, &done})
      sheet.AddPage(page);
    sheet.SetWizardMode();
  }
};

} // namespace zel::fw::testing_support
