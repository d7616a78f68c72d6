#pragma once
// Scripts that play the user of the three-page wizard (SheetTestPages.h), and what the pages must
// see and the sheet return under every back end. A step presses a button, checks or unchecks an
// entry, or answers a message box; for the headless back end the steps are response-file lines,
// each window back end's driver turns them into presses, keys and clicks.
#include <string>
#include <vector>

#include "framework/PropertySheet.h"
#include "tests/framework/SheetTestPages.h"

namespace zel::fw::testing_support {

struct Step {
  enum Kind { kPress, kCheck, kUncheck, kAnswer } kind;
  std::string arg; // button name, entry text, or answer ("yes", "no")
};

// The response file that plays `steps` in a headless run.
inline std::string ResponseLines(const std::vector<Step>& steps) {
  std::string lines;
  for (const Step& s : steps) {
    switch (s.kind) {
    case Step::kPress: lines += "wizard press " + s.arg + "\n"; break;
    case Step::kCheck: lines += "wizard check " + s.arg + "\n"; break;
    case Step::kUncheck: lines += "wizard uncheck " + s.arg + "\n"; break;
    case Step::kAnswer: lines += "messagebox " + s.arg + "\n"; break;
    }
  }
  return lines;
}

struct Script {
  const char* name;
  std::vector<Step> steps;
  int result;
  PageLog log;
};

inline const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = {
      {"ChecksAndFinishes",
       {{Step::kPress, "next"},
        {Step::kCheck, "NORVIK.GAMMA"},
        {Step::kUncheck, "NORVIK.BETA"},
        {Step::kPress, "next"},
        {Step::kPress, "finish"}},
       ID_WIZFINISH,
       {"init 121", "active 121", "next 121", "init 112", "active 112",
        "checkchange 1014 NORVIK.GAMMA on data 30 cursel 2",
        "checkchange 1014 NORVIK.BETA off data 20 cursel 1", "next NORVIK.GAMMA at 112", "init 120",
        "active 120", "finish 120"}},
      // A page's window is made once; going back and on again only activates it.
      {"GoesBackAndCancelsAfterSayingNoOnce",
       {{Step::kPress, "next"},
        {Step::kCheck, "NORVIK.ALPHA"},
        {Step::kPress, "back"},
        {Step::kPress, "next"},
        {Step::kPress, "cancel"},
        {Step::kAnswer, "no"},
        {Step::kPress, "cancel"},
        {Step::kAnswer, "yes"}},
       IDCANCEL,
       {"init 121", "active 121", "next 121", "init 112", "active 112",
        "checkchange 1014 NORVIK.ALPHA on data 10 cursel 0", "back 112", "active 121", "next 121",
        "active 112", "querycancel no 112", "querycancel yes 112"}},
      {"AsksForHelp",
       {{Step::kPress, "help"}, {Step::kPress, "cancel"}, {Step::kAnswer, "yes"}},
       IDCANCEL,
       {"init 121", "active 121", "help 121", "querycancel yes 121"}},
  };
  return scripts;
}

} // namespace zel::fw::testing_support
