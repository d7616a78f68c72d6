#pragma once
// A three-page wizard made from the English library's templates 121, 112 and 120, whose pages
// write what they see into one log: a report page (Help, a question on Cancel), a page with a
// check list and a size field, and a closing page with two lists. Tests of every back end drive
// it and compare the logs.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Help.h"
#include "framework/PropertySheet.h"
#include "platform/Text.h"

namespace zel::fw::testing_support {

using PageLog = std::vector<std::string>;

inline std::string Narrow(const std::wstring& s) { return text::ToUtf8(s); }

class LoggingPage : public PropertyPage {
public:
  LoggingPage(std::uint32_t templateId, PageLog& log) : PropertyPage(templateId), log_(log) {}

  bool OnInitDialog() override {
    Log("init");
    return true;
  }
  // Cancel asks first; the answer decides.
  bool OnQueryCancel() override {
    const Answer answer = MessageBox(AsWindow(), L"Do you want to cancel the plug-in installation?",
                                     L"Stratos Plug-in Installation", Buttons::kYesNo);
    Log(std::string("querycancel ") + (answer == Answer::kYes ? "yes" : "no"));
    return answer == Answer::kYes;
  }

protected:
  void Log(const std::string& event) { log_.push_back(event + " " + std::to_string(GetTemplateId())); }
  PageLog& log_;
};

// Template 121: the report page. Next when more pages follow, else Finish.
class ReportPage : public LoggingPage {
public:
  static constexpr std::uint32_t kContext = 131193;
  explicit ReportPage(PageLog& log, bool last = false) : LoggingPage(121, log), last_(last) {}

  bool OnInitDialog() override {
    LoggingPage::OnInitDialog();
    SetDlgItemText(1016, L"The plug-ins below cannot be installed on this PC.");
    report_.Attach(*this, 1015);
    report_.ShowBothScrollBars();
    report_.SetWindowText(L"Cannot install: PLUGX\r\nMissing parts:\r\n  Vantix Core Services");
    return true;
  }
  bool OnSetActive() override {
    Log("active");
    GetSheet()->SetWizardButtons(last_ ? PSWIZB_FINISH : PSWIZB_NEXT);
    return true;
  }
  int OnWizardNext() override {
    Log("next");
    return 0;
  }
  bool OnHelp() override {
    Log("help");
    return WinHelp(AsWindow(), L"C:\\Vantix\\MRI2924\\zelinplg.hlp >w95sec", HELP_CONTEXT, kContext);
  }

private:
  bool last_;
  Edit report_;
};

// Template 112: a check list of three entries (B checked) with item data 10, 20, 30; the size
// field shows the sum of the checked entries' data.
class ChoicePage : public LoggingPage {
public:
  explicit ChoicePage(PageLog& log, bool first = false) : LoggingPage(112, log), first_(first) {}

  bool OnInitDialog() override {
    LoggingPage::OnInitDialog();
    SetWindowText(L"Stratos Plug-in Installation");
    SetDlgItemText(1013, L"Check each plug-in that you want to have on this PC.");
    list_.Attach(*this, 1014);
    const wchar_t* names[] = {L"NORVIK.ALPHA", L"NORVIK.BETA", L"NORVIK.GAMMA"};
    for (int i = 0; i < 3; ++i) {
      const int at = list_.AddString(names[i]);
      list_.SetItemData(at, static_cast<std::uintptr_t>(10 * (i + 1)));
    }
    list_.SetCheck(1, 1);
    ShowSize();
    return true;
  }
  bool OnSetActive() override {
    Log("active");
    GetSheet()->SetWizardButtons(first_ ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
    return true;
  }
  void OnCheckChange(std::uint32_t controlId, int index) override {
    log_.push_back("checkchange " + std::to_string(controlId) + " " + Narrow(list_.GetText(index)) +
                   (list_.GetCheck(index) ? " on" : " off") + " data " +
                   std::to_string(list_.GetItemData(index)) + " cursel " + std::to_string(list_.GetCurSel()));
    ShowSize();
  }
  int OnWizardNext() override {
    std::string checked;
    for (int i = 0; i < list_.GetCount(); ++i) {
      if (list_.GetCheck(i)) checked += " " + Narrow(list_.GetText(i));
    }
    Log("next" + checked + " at");
    return 0;
  }
  int OnWizardBack() override {
    Log("back");
    return 0;
  }

  CheckListBox& List() { return list_; }

private:
  void ShowSize() {
    std::uintptr_t sum = 0;
    for (int i = 0; i < list_.GetCount(); ++i) {
      if (list_.GetCheck(i)) sum += list_.GetItemData(i);
    }
    SetDlgItemText(1024, std::to_wstring(sum));
  }

  bool first_;
  CheckListBox list_;
};

// Template 120: Finish only, two lists filled when the page is shown.
class DonePage : public LoggingPage {
public:
  explicit DonePage(PageLog& log) : LoggingPage(120, log) { SetHasHelp(false); }

  bool OnSetActive() override {
    Log("active");
    GetSheet()->SetWizardButtons(PSWIZB_FINISH);
    removed_.Attach(*this, 1017);
    installed_.Attach(*this, 1018);
    removed_.ResetContent();
    installed_.ResetContent();
    removed_.AddString(L"NORVIK.OLD");
    installed_.AddString(L"NORVIK.GAMMA");
    installed_.AddString(L"NORVIK.ALPHA");
    return true;
  }
  bool OnWizardFinish() override {
    Log("finish");
    return true;
  }

private:
  ListBox removed_;
  ListBox installed_;
};

// The wizard of the three pages in order.
// A sheet that decides its direction when its window is made, as the tool's wizard does.
struct DirectionSheet : PropertySheet {
  DirectionSheet() : PropertySheet(L"T") {}
  bool OnInitDialog() override {
    SetRightToLeft(rtl);
    return true;
  }
  bool rtl = false;
};

struct ThreePageWizard {
  PageLog log;
  ReportPage report{log};
  ChoicePage choice{log};
  DonePage done{log};
  PropertySheet sheet{L"Stratos Plug-in Installation"};

  ThreePageWizard() {
    sheet.AddPage(&report);
    sheet.AddPage(&choice);
    sheet.AddPage(&done);
    sheet.SetWizardMode();
  }
};

} // namespace zel::fw::testing_support
