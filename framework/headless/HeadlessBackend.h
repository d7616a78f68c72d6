#pragma once
// The headless back end: no window is shown; message boxes are answered from the response file
// and everything shown is written to the transcript (docs/framework.md describes both files).
#include <memory>
#include <string>

#include "framework/Backend.h"
#include "framework/headless/ResponseFile.h"
#include "framework/headless/Transcript.h"

namespace zel::fw::headless {

class HeadlessBackend : public detail::BackendImpl {
public:
  HeadlessBackend(const std::string& responsesPath, const std::string& transcriptPath);

  Answer ShowMessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                        Buttons buttons) override;
  bool PromptForCredentials(Window* owner, const CredentialPrompt& prompt,
                            Credentials& answer) override; // HeadlessSignon.cpp
  std::unique_ptr<ProgressWindow::Impl> CreateProgress(const detail::ProgressRequest& request) override;
  void ApplicationStarted() override;
  void ApplicationEnded(bool initResult, int exitCode) override;
  int RunSheet(PropertySheet& sheet) override;
  bool ShowHelp(Window* owner, const HelpRequest& request) override;

  ResponseFile& Responses() { return responses_; }
  Transcript& Record() { return transcript_; }

private:
  ResponseFile responses_;
  Transcript transcript_;
};

// A progress window that exists only in the transcript (HeadlessProgress.cpp).
std::unique_ptr<ProgressWindow::Impl> MakeHeadlessProgress(Transcript& transcript,
                                                           const detail::ProgressRequest& request);

// A wizard that exists only in the transcript, driven by the "wizard" lines of the response file
// (HeadlessSheet.cpp). Returns the sheet's result.
int RunHeadlessSheet(PropertySheet& sheet, ResponseFile& responses, Transcript& transcript);

} // namespace zel::fw::headless
