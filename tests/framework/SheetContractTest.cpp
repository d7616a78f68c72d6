// What the pages of a wizard see must not depend on the back end: the same user actions, played
// from a response file (headless) or as clicks and key presses (Qt, offscreen), give the pages the
// same calls in the same order and the sheet the same result.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/Framework.h"
#include "tests/framework/FrameworkTestSupport.h"
#include "tests/framework/SheetDrivers.h"
#include "tests/framework/SheetScripts.h"
#include "tests/framework/SheetTestPages.h"

namespace zel::fw {
namespace {

using namespace testing_support;

struct Param {
  Backend backend;
  const Script* script;
};

class SheetContractTest : public ::testing::TestWithParam<Param> {
protected:
  int Play(ThreePageWizard& wizard) {
    const Script& script = *GetParam().script;
    if (GetParam().backend == Backend::kHeadless) {
      EnvGuard env{{"ZELINPLG_RESPONSES", responses_}};
      WriteFile(responses_, ResponseLines(script.steps));
      FreshBackend backend;
      return wizard.sheet.DoModal();
    }
    EnvGuard env{{"ZELINPLG_RESPONSES", std::nullopt}, {"QT_QPA_PLATFORM", "offscreen"}};
    FreshBackend backend;
    detail::ActiveBackend(); // the application object, for the script's timer
    ModalScript player(QtActions(script.steps));
    const int result = wizard.sheet.DoModal();
    EXPECT_TRUE(player.Finished());
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == "help") w->close();
    }
    return result;
  }

  TempDir dir_;
  std::string responses_ = dir_.Path() + "/responses.txt";
  LoadedResources resources_;
};

TEST_P(SheetContractTest, PagesSeeTheSameCallsAndTheSheetEndsTheSameWay) {
  ThreePageWizard wizard;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Play(wizard), GetParam().script->result);
  // Nothing of ours is reported (Qt may speak of its own set-up).
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::Not(::testing::HasSubstr("zelinplg")));
  EXPECT_EQ(wizard.log, GetParam().script->log);
  // The pages' windows are gone with the sheet.
  EXPECT_FALSE(wizard.choice.HasWindow());
  EXPECT_EQ(wizard.choice.List().GetCount(), LB_ERR);
}

std::vector<Param> Params() {
  std::vector<Param> params;
  for (Backend backend : {Backend::kHeadless, Backend::kWindow}) {
    for (const Script& script : Scripts()) params.push_back({backend, &script});
  }
  return params;
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, SheetContractTest, ::testing::ValuesIn(Params()),
                         [](const ::testing::TestParamInfo<Param>& info) {
                           return std::string(info.param.backend == Backend::kWindow ? "Qt" : "Headless") +
                                  "_" + info.param.script->name;
                         });

} // namespace
} // namespace zel::fw
