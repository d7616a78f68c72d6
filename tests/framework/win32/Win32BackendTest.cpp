// The Win32 back end under Wine: the wizard contract played on it and on the headless back end,
// the pages made from the resource library's templates, the sheet's buttons and direction,
// message boxes, the sign-on dialog, the progress window's bar, and the Hebrew letters of the
// dialogs' font.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/ProgressBar.h"
#include "framework/win32/Win32Backend.h"
#include "tests/framework/SheetScripts.h"
#include "tests/framework/SheetTestPages.h"
#include "tests/framework/win32/Win32Driver.h"
#include "tests/framework/win32/Win32TestSupport.h"

namespace zel::fw {
namespace {

using namespace testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::wstring TextOf(HWND window) { return win32::WindowText(window); }
// The style words are returned raw, so the tests pick single bits out of them with a mask.
LONG_PTR StyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_STYLE); }
LONG_PTR ExStyleOf(HWND window) { return GetWindowLongPtrW(window, GWL_EXSTYLE); }

// A window back end with the English library, and a script played from a timer while a modal
// loop runs.
class Win32Test : public ::testing::Test {
protected:
  // The player is built before run enters its modal loop, so its timer fires inside that loop. It
  // is destroyed when Play returns, which kills the timer. Finished is true only if every step
  // acted before the loop ended.
  template <typename F>
  auto Play(std::vector<Win32Script::Action> steps, F run) {
    Win32Script player(std::move(steps));
    // The result type follows the lambda, so one helper serves DoModal's int, a message box's
    // Answer and the sign-on's bool.
    auto result = run();
    EXPECT_TRUE(player.Finished());
    return result;
  }

  // Members are built in declaration order, so the variable is already unset when backend_ is
  // made. With no response file named, the fresh back end is the window one.
  EnvGuard env_{{"ZELINPLG_RESPONSES", std::nullopt}};
  FreshBackend backend_;
  LoadedResources resources_;
};

// ---------------------------------------------------------------------------------------------
// The same user actions give the pages the same calls under both back ends of this build.
struct Param {
  bool headless;
  // Only the address is kept, so Scripts() must keep its scripts alive for the whole test run.
  const Script* script;
};

class SheetContractTest : public ::testing::TestWithParam<Param> {
protected:
  int Play(ThreePageWizard& wizard) {
    const Script& script = *GetParam().script;
    if (GetParam().headless) {
      const std::string responses = dir_.Path() + "\\responses.txt";
      WriteFile(responses, ResponseLines(script.steps));
      // The guard is made first, so the fresh back end reads the response file. Both are locals
      // and are torn down after DoModal returns, in reverse order.
      EnvGuard env{{"ZELINPLG_RESPONSES", responses}};
      FreshBackend backend;
      return wizard.sheet.DoModal();
    }
    EnvGuard env{{"ZELINPLG_RESPONSES", std::nullopt}};
    FreshBackend backend;
    // The player must exist before DoModal so its timer steps run inside the sheet's loop.
    Win32Script player(Win32Actions(script.steps));
    const int result = wizard.sheet.DoModal();
    EXPECT_TRUE(player.Finished());
    return result;
  }

  ScratchDir dir_;
  LoadedResources resources_;
};

TEST_P(SheetContractTest, PagesSeeTheSameCallsAndTheSheetEndsTheSameWay) {
  ThreePageWizard wizard;
  EXPECT_EQ(Play(wizard), GetParam().script->result);
  EXPECT_EQ(wizard.log, GetParam().script->log);
  // After the sheet ends, the choice page has no window, and its list answers LB_ERR for its
  // count, whichever back end ran.
  EXPECT_FALSE(wizard.choice.HasWindow());
  EXPECT_EQ(wizard.choice.List().GetCount(), LB_ERR);
}

// There are two entries per script, all the headless ones first. For example, four scripts give
// eight cases.
std::vector<Param> Params() {
  std::vector<Param> params;
  for (bool headless : {true, false}) {
    for (const Script& script : Scripts()) params.push_back({headless, &script});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, SheetContractTest, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores, so each script name must be too.
                           return std::string(info.param.headless ? "Headless" : "Win32") + "_" +
                                  info.param.script->name;
                         });

// ---------------------------------------------------------------------------------------------
using SheetWin32Test = Win32Test;

TEST_F(SheetWin32Test, ButtonsFollowTheFlagsAndFinishTakesThePlaceOfNext) {
  struct State {
    bool backEnabled, nextShown, finishShown, finishEnabled, helpShown, helpEnabled;
    std::wstring title;
  } first{}, last{};
  const auto read = [](HWND sheet, State& s) {
    const auto shown = [sheet](const char* name) {
      return IsWindowVisible(GetDlgItem(sheet, SheetButtonId(name))) != 0;
    };
    const auto enabled = [sheet](const char* name) {
      return IsWindowEnabled(GetDlgItem(sheet, SheetButtonId(name))) != 0;
    };
    // The braced values must follow State's field order: backEnabled, nextShown, finishShown,
    // finishEnabled, helpShown, helpEnabled, then title.
    s = {enabled("back"), shown("next"),   shown("finish"), enabled("finish"),
         shown("help"),   enabled("help"), TextOf(sheet)};
  };
  ThreePageWizard wizard;
  // The first read happens on the first page before any press. The second happens after two Next
  // presses, on the last page. Finish then ends the loop.
  Play({OnSheet([&](HWND sheet) { read(sheet, first); }), PressButton("next"), PressButton("next"),
        OnSheet([&](HWND sheet) { read(sheet, last); }), PressButton("finish")},
       [&] { return wizard.sheet.DoModal(); });
  EXPECT_FALSE(first.backEnabled);
  EXPECT_TRUE(first.nextShown);
  EXPECT_FALSE(first.finishShown);
  EXPECT_TRUE(first.helpEnabled);
  EXPECT_EQ(first.title, L"Plug-ins That Cannot Be Installed");
  // On the last page Finish takes Next's place, and Help stays shown but is disabled.
  EXPECT_FALSE(last.nextShown);
  EXPECT_TRUE(last.finishShown && last.finishEnabled);
  EXPECT_TRUE(last.helpShown);
  EXPECT_FALSE(last.helpEnabled);
  EXPECT_EQ(last.title, L"Plug-in Installation Complete");
}

TEST_F(SheetWin32Test, PagesAreTheTemplatesControlsShowingThePagesState) {
  struct Seen {
    bool checkBoxes = false;
    std::vector<std::wstring> entries;
    std::vector<int> checks;
    std::wstring size, prompt;
    bool sizeReadOnly = false;
    std::wstring report;
    bool reportMultiLineReadOnly = false;
  } seen;
  ThreePageWizard wizard;
  Play({OnSheet([&](HWND sheet) {
          HWND page = CurrentPage(sheet);
          HWND report = GetDlgItem(page, 1015);
          seen.report = TextOf(report);
          // Both bits must be set, so the masked style is compared with the whole mask rather than
          // tested for non-zero.
          seen.reportMultiLineReadOnly =
              (StyleOf(report) & (ES_MULTILINE | ES_READONLY)) == (ES_MULTILINE | ES_READONLY);
        }),
        PressButton("next"), OnSheet([&](HWND sheet) {
          HWND page = CurrentPage(sheet);
          HWND list = GetDlgItem(page, 1014);
          seen.checkBoxes = (SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
          const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
          for (int i = 0; i < count; ++i) {
            // The buffer holds 64 characters, so a longer entry text would be cut.
            wchar_t text[64] = {};
            LVITEMW item{};
            item.pszText = text;
            item.cchTextMax = 64;
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            seen.entries.push_back(text);
            const auto state =
                SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_STATEIMAGEMASK);
            // The check box state image sits in bits 12 to 15: index 1 is unchecked and 2 is
            // checked. For example, 0x2000 shifted by 12 gives 2, minus 1 gives 1, a checked
            // entry.
            seen.checks.push_back(static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1);
          }
          seen.size = TextOf(GetDlgItem(page, 1024));
          seen.sizeReadOnly = (StyleOf(GetDlgItem(page, 1024)) & ES_READONLY) != 0;
          seen.prompt = TextOf(GetDlgItem(page, 1013));
        }),
        PressButton("cancel"), AnswerBox("yes")},
       [&] { return wizard.sheet.DoModal(); });
  EXPECT_EQ(seen.report, L"Cannot install: PLUGX\r\nMissing parts:\r\n  Vantix Core Services");
  EXPECT_TRUE(seen.reportMultiLineReadOnly);
  EXPECT_TRUE(seen.checkBoxes);
  EXPECT_THAT(seen.entries, ElementsAre(L"NORVIK.ALPHA", L"NORVIK.BETA", L"NORVIK.GAMMA"));
  EXPECT_THAT(seen.checks, ElementsAre(0, 1, 0));
  EXPECT_EQ(seen.size, L"20");
  EXPECT_TRUE(seen.sizeReadOnly);
  EXPECT_EQ(seen.prompt, L"Check each plug-in that you want to have on this PC.");
}

TEST_F(SheetWin32Test, RightToLeftMirrorsTheSheetAndItsPages) {
  for (bool rtl : {false, true}) {
    PageLog log;
    ChoicePage page(log, true);
    DirectionSheet sheet;
    sheet.rtl = rtl;
    sheet.AddPage(&page);
    // Both flags start at the opposite of the expected value, so a step that never ran fails the
    // checks instead of passing by default.
    bool sheetMirrored = !rtl, pageMirrored = !rtl;
    Play({OnSheet([&](HWND window) {
            sheetMirrored = (ExStyleOf(window) & WS_EX_LAYOUTRTL) != 0;
            pageMirrored = (ExStyleOf(CurrentPage(window)) & WS_EX_LAYOUTRTL) != 0;
          }),
          PressButton("cancel"), AnswerBox("yes")},
         [&] { return sheet.DoModal(); });
    EXPECT_EQ(sheetMirrored, rtl);
    EXPECT_EQ(pageMirrored, rtl);
  }
}

// The pixels `text` draws as in `font`, black on white in a small bitmap of its own.
std::vector<std::uint32_t> Drawn(HFONT font, const std::wstring& text) {
  constexpr int kSide = 32;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kSide;
  // A negative height makes the section top-down, so row 0 is the top. At 32 bits each pixel is
  // one uint32.
  info.bmiHeader.biHeight = -kSide;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::vector<std::uint32_t> pixels;
  // If the section cannot be made, the vector comes back empty. The test's ASSERT_FALSE on the
  // missing-glyph picture catches that.
  if (bitmap && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, kSide, kSide};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    // With a transparent background only the glyph's pixels differ from the white fill.
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 4, 4, text.c_str(), static_cast<int>(text.size()));
    // Pending drawing is flushed before the section's bits are read directly.
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    pixels.assign(first, first + kSide * kSide);
    // The old objects are selected back first, because a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  DeleteDC(dc);
  return pixels;
}

// The Hebrew pages' texts need letters that the face Wine takes for the dialogs' font lacks unless
// the prefix replaces it (scripts/wine-run): a letter without a glyph shows as a box.
TEST(DialogFontWin32Test, EveryHebrewLetterDrawsAsAGlyphOfItsOwn) {
  // The font of the pages' templates (DS_SHELLFONT asks for the shell's dialog face).
  HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"MS Shell Dlg 2");
  ASSERT_NE(font, nullptr);
  // This is the reference picture of a missing glyph. Any letter that draws identically to it
  // counts as a box.
  const std::vector<std::uint32_t> missing = Drawn(font, L"\u0378"); // a code point no font has
  ASSERT_FALSE(missing.empty());
  // If the font drew nothing at all, every letter would match the missing picture, so this check
  // shows the comparison can tell them apart.
  EXPECT_NE(Drawn(font, L"A"), missing) << "a letter the font has draws like a missing one";
  std::wstring boxes;
  // U+05D0 to U+05EA are the 27 Hebrew letters from alef to tav, the final forms included.
  for (wchar_t letter = L'\u05D0'; letter <= L'\u05EA'; ++letter) {
    if (Drawn(font, std::wstring(1, letter)) == missing) boxes += letter;
  }
  EXPECT_TRUE(boxes.empty()) << text::ToUtf8(boxes) << " draw as a missing glyph";
  DeleteObject(font);
}

TEST_F(SheetWin32Test, HelpOpensAWindowNamingTheHelpFileAndTopic) {
  std::wstring text;
  ThreePageWizard wizard;
  // The OnSheet step counts as done even if the help window is not found yet. In that case text
  // stays empty, and the HasSubstr checks fail.
  Play({PressButton("help"), OnSheet([&](HWND sheet) {
          HWND help = FindThreadWindow([](HWND w) { return TextOf(w) == L"Help"; });
          if (!help) return;
          text = TextOf(GetDlgItem(help, win32::kHelpText));
          (void)sheet;
        }),
        PressButton("cancel"), AnswerBox("yes")},
       [&] { return wizard.sheet.DoModal(); });
  EXPECT_THAT(text, HasSubstr(L"C:\\Vantix\\MRI2924\\zelinplg.hlp"));
  EXPECT_THAT(text, HasSubstr(L"w95sec"));
  EXPECT_THAT(text, HasSubstr(L"131193"));
}

// ---------------------------------------------------------------------------------------------
using MessageBoxWin32Test = Win32Test;

TEST_F(MessageBoxWin32Test, TheButtonClickedIsTheAnswer) {
  struct Case {
    Buttons buttons;
    const char* click;
    Answer answer;
  } cases[] = {
      {Buttons::kOk, "ok", Answer::kOk},
      {Buttons::kYesNo, "yes", Answer::kYes},
      {Buttons::kYesNo, "no", Answer::kNo},
      {Buttons::kRetryCancel, "retry", Answer::kRetry},
      {Buttons::kRetryCancel, "cancel", Answer::kCancel},
  };
  for (const Case& c : cases) {
    // Each case has its own player with one step, which clicks the button whose id matches
    // c.click. The returned Answer must map from that button.
    const Answer answer =
        Play({AnswerBox(c.click)}, [&] { return MessageBox(kDesktop, L"Text", L"Title", c.buttons); });
    EXPECT_EQ(answer, c.answer) << c.click;
  }
}

// ---------------------------------------------------------------------------------------------
using SignonWin32Test = Win32Test;

Win32Script::Action OnSignon(std::function<void(HWND)> act) {
  return {[act] {
    // The sign-on dialog is found by its password control. Until it is shown the action returns
    // false, and the next tick retries.
    HWND dialog = FindThreadWindow([](HWND w) { return GetDlgItem(w, win32::kSignonPassword) != nullptr; });
    if (!dialog) return false;
    act(dialog);
    return true;
  }};
}

TEST_F(SignonWin32Test, OkGivesTheEntriesAndTheFieldIsMaskedAndCleared) {
  CredentialPrompt prompt{L"TARN01", L"OLDUSER", false, L"The password is not correct.", 10};
  Credentials answer;
  bool masked = false, reasonShown = false;
  std::wstring system;
  HWND password = nullptr;
  const bool ok = Play({OnSignon([&](HWND dialog) {
                         password = GetDlgItem(dialog, win32::kSignonPassword);
                         masked = (StyleOf(password) & ES_PASSWORD) != 0;
                         system = TextOf(GetDlgItem(dialog, win32::kSignonSystem));
                         reasonShown = IsWindowVisible(GetDlgItem(dialog, win32::kSignonReason)) != 0;
                         SetDlgItemTextW(dialog, win32::kSignonUser, L"TARNUSER");
                         SetWindowTextW(password, L"s3cret");
                         // The click is posted, not sent, so it is handled after the timer
                         // callback returns, inside the dialog's own loop.
                         PostMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                       })},
                       [&] { return PromptForCredentials(kDesktop, prompt, answer); });
  EXPECT_TRUE(ok);
  EXPECT_TRUE(masked);
  EXPECT_TRUE(reasonShown);
  EXPECT_THAT(system, HasSubstr(L"TARN01"));
  EXPECT_EQ(answer.user, L"TARNUSER");
  EXPECT_EQ(answer.password, L"s3cret");
  EXPECT_FALSE(answer.useDefaultPassword);
}

TEST_F(SignonWin32Test, TheDefaultPasswordDisablesTheFieldAndCancelGivesNothing) {
  CredentialPrompt prompt{L"TARN01", L"OLDUSER", true, L"", 0};
  Credentials answer;
  bool passwordEnabled = true;
  // With this prompt the password field starts disabled. Clicking the default control enables it
  // again, as the second step checks.
  const bool ok = Play({OnSignon([&](HWND dialog) {
                          passwordEnabled = IsWindowEnabled(GetDlgItem(dialog, win32::kSignonPassword)) != 0;
                          PostMessageW(GetDlgItem(dialog, win32::kSignonDefault), BM_CLICK, 0, 0);
                        }),
                        OnSignon([&](HWND dialog) {
                          EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, win32::kSignonPassword)));
                          PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                        })},
                       [&] { return PromptForCredentials(kDesktop, prompt, answer); });
  // Cancel makes the prompt return false and leaves answer's user empty.
  EXPECT_FALSE(ok);
  EXPECT_FALSE(passwordEnabled);
  EXPECT_EQ(answer.user, L"");
}

// ---------------------------------------------------------------------------------------------
using ProgressWin32Test = Win32Test;

HWND Bar(ProgressWindow& window, int id) { return GetDlgItem(win32::HandleOf(window.AsWindow()), id); }

TEST_F(ProgressWin32Test, TheBarStepsAndWrapsAsTheFrameworksModel) {
  struct Case {
    int low, high, step, steps;
  } cases[] = {{0, 100, 10, 3}, {0, 5, 2, 4}, {0, 10, 3, 7}, {10, 20, -4, 3}, {0, 3, 1, 9}};
  for (const Case& c : cases) {
    // Control 1020 is read as the bar (PBM_GETPOS) and 1022 as the text line.
    ProgressWindow window(122, 1020, 1022, kDesktop);
    ASSERT_TRUE(window.IsCreated());
    ProgressBar model;
    window.SetRange(c.low, c.high);
    model.SetRange(c.low, c.high);
    window.SetStep(c.step);
    model.SetStep(c.step);
    // The window and the ProgressBar model get the same calls. A step past the top and a negative
    // step then test that both handle the bounds alike.
    for (int i = 0; i < c.steps; ++i) {
      window.StepIt();
      model.StepIt();
    }
    EXPECT_EQ(SendMessageW(Bar(window, 1020), PBM_GETPOS, 0, 0), model.Position())
        << c.low << ".." << c.high << " step " << c.step << " x" << c.steps;
  }
}

TEST_F(ProgressWin32Test, TheTextLineShowsTheTextAndAWindowWithoutItsBarIsNotMade) {
  ProgressWindow window(122, 1020, 1022, kDesktop);
  window.SetText(L"NORVIK.ALPHA");
  window.CenterWindow();
  EXPECT_EQ(TextOf(Bar(window, 1022)), L"NORVIK.ALPHA");
  EXPECT_EQ(TextOf(win32::HandleOf(window.AsWindow())), L"Stratos Plug-in Installation");

  // With this template and no text id the window is not created. StepIt on it must still return
  // quietly.
  ProgressWindow wrong(112, 1020, 0, kDesktop);
  EXPECT_FALSE(wrong.IsCreated());
  wrong.StepIt(); // changes nothing, and does not fail
}

} // namespace
} // namespace zel::fw
