#include "framework/headless/HeadlessBackend.h"

#include "framework/Answers.h"
#include "platform/Text.h"

namespace zel::fw::headless {
namespace {

// Whether response `entry` ("messagebox <answer> [text fragment]") answers the box; the answer,
// or why it does not.
bool Answers(const ResponseFile::Entry& entry, const std::wstring& text, const std::wstring& title,
             Buttons buttons, Answer& answer, std::wstring& why) {
  std::wstring word, fragment;
  SplitFirstWord(entry.rest, word, fragment);
  if (!ParseAnswer(word, answer)) {
    why = L"\"" + word + L"\" is not an answer (ok, cancel, yes, no, retry)";
    return false;
  }
  if (!Offers(buttons, answer)) {
    why = L"the box has no " + std::wstring(AnswerName(answer)) + L" button";
    return false;
  }
  if (!fragment.empty() && text::FindNoCase(text, fragment) == std::wstring::npos &&
      text::FindNoCase(title, fragment) == std::wstring::npos) {
    why = L"neither its title nor its text contains \"" + fragment + L"\"";
    return false;
  }
  return true;
}

} // namespace

HeadlessBackend::HeadlessBackend(const std::string& responsesPath, const std::string& transcriptPath)
    : transcript_(transcriptPath) {
  std::wstring error;
  if (!responses_.Load(responsesPath, error)) {
    detail::ReportError(error + L"; every dialog gets its default answer");
  }
}

Answer HeadlessBackend::ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                                       Buttons buttons) {
  transcript_.Record(L"messagebox");
  transcript_.Field(L"owner", DescribeOwner(owner));
  transcript_.Field(L"title", title);
  transcript_.Field(L"text", text);
  transcript_.Field(L"buttons", ButtonsName(buttons));

  Answer answer = Answer::kOk;
  std::wstring why = L"the response file has no messagebox line left";
  ResponseFile::Entry* entry = responses_.NextOf(L"messagebox");
  if (entry && Answers(*entry, text, title, buttons, answer, why)) {
    entry->used = true;
    transcript_.Field(L"answer", std::wstring(AnswerName(answer)) + L" (response line " +
                                     std::to_wstring(entry->line) + L")");
    return answer;
  }
  if (entry) why = L"response line " + std::to_wstring(entry->line) + L" does not answer it: " + why;
  answer = DefaultAnswer(buttons);
  transcript_.Field(L"answer", std::wstring(AnswerName(answer)) + L" (default; " + why + L")");
  detail::ReportError(L"no response for the message box \"" + title + L"\" (" + why + L"); answering " +
                      AnswerName(answer) + L". Its text: " + text);
  return answer;
}

std::unique_ptr<ProgressWindow::Impl>
HeadlessBackend::CreateProgress(const detail::ProgressRequest& request) {
  return MakeHeadlessProgress(transcript_, request);
}

int HeadlessBackend::RunSheet(PropertySheet& sheet) {
  return RunHeadlessSheet(sheet, responses_, transcript_);
}

bool HeadlessBackend::ShowHelp(Window* owner, const HelpRequest& request) {
  transcript_.Record(L"help");
  transcript_.Field(L"owner", DescribeOwner(owner));
  transcript_.Field(L"file", request.file);
  if (!request.window.empty()) transcript_.Field(L"window", request.window);
  if (request.command == HELP_CONTEXT) {
    transcript_.Field(L"topic", std::to_wstring(request.data));
  } else {
    transcript_.Field(L"command", std::to_wstring(request.command));
    transcript_.Field(L"data", std::to_wstring(request.data));
  }
  return true;
}

void HeadlessBackend::ApplicationStarted() { transcript_.Record(L"application start"); }

void HeadlessBackend::ApplicationEnded(bool initResult, int exitCode) {
  for (const ResponseFile::Entry* unused : responses_.Unused()) {
    const std::wstring where = L"response line " + std::to_wstring(unused->line);
    transcript_.Record(L"unused " + where);
    transcript_.Field(L"text", unused->text);
    detail::ReportError(where + L" was not used: " + unused->text);
  }
  transcript_.Record(L"application exit " + std::to_wstring(exitCode));
  transcript_.Field(L"init", initResult ? L"true" : L"false");
}

} // namespace zel::fw::headless

namespace zel::fw::detail {

std::unique_ptr<BackendImpl> MakeHeadlessBackend(const std::string& responsesPath,
                                                 const std::string& transcriptPath) {
  return std::make_unique<headless::HeadlessBackend>(responsesPath, transcriptPath);
}

} // namespace zel::fw::detail
