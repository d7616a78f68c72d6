#include "framework/Answers.h"

#include "platform/Text.h"

namespace zel::fw {
namespace {

struct Named {
  Answer answer;
  const wchar_t* name;
};
constexpr Named kNames[] = {
    {Answer::kOk, L"ok"}, {Answer::kCancel, L"cancel"}, {Answer::kYes, L"yes"},
    {Answer::kNo, L"no"}, {Answer::kRetry, L"retry"},
};

} // namespace

const wchar_t* AnswerName(Answer answer) {
  for (const Named& n : kNames) {
    if (n.answer == answer) return n.name;
  }
  return L"?";
}

bool ParseAnswer(std::wstring_view name, Answer& answer) {
  for (const Named& n : kNames) {
    if (text::EqualsNoCase(name, n.name)) {
      answer = n.answer;
      return true;
    }
  }
  return false;
}

std::wstring ButtonsName(Buttons buttons) {
  switch (buttons) {
  case Buttons::kOk: return L"ok";
  case Buttons::kYesNo: return L"yes no";
  case Buttons::kRetryCancel: return L"retry cancel";
  }
  return L"?";
}

bool Offers(Buttons buttons, Answer answer) {
  switch (buttons) {
  case Buttons::kOk: return answer == Answer::kOk;
  case Buttons::kYesNo: return answer == Answer::kYes || answer == Answer::kNo;
  case Buttons::kRetryCancel: return answer == Answer::kRetry || answer == Answer::kCancel;
  }
  return false;
}

Answer DefaultAnswer(Buttons buttons) {
  switch (buttons) {
  case Buttons::kOk: return Answer::kOk;
  case Buttons::kYesNo: return Answer::kYes;
  case Buttons::kRetryCancel: return Answer::kCancel;
  }
  return Answer::kCancel;
}

} // namespace zel::fw
