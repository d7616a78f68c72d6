#pragma once
// Names and rules of message-box buttons shared by every back end: how an answer is spelt in
// response files and transcripts, which answers a box offers, and the answer of a box nobody
// answers.
#include <string>
#include <string_view>

#include "framework/Framework.h"

namespace zel::fw {

// "ok", "cancel", "yes", "no", "retry".
const wchar_t* AnswerName(Answer answer);
// The answer named `name` (case ignored); false for any other word.
bool ParseAnswer(std::wstring_view name, Answer& answer);
// "ok", "yes no", "retry cancel": the buttons from left to right.
std::wstring ButtonsName(Buttons buttons);
// Whether a box with `buttons` has a button for `answer`.
bool Offers(Buttons buttons, Answer answer);
// What closing a box without a choice gives: Cancel where the box has a Cancel button (as the
// Escape key does), else its first button. Retry is never given this way, so that a caller that
// retries on Retry cannot loop in an unattended run.
Answer DefaultAnswer(Buttons buttons);

} // namespace zel::fw
