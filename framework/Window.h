#pragma once
// What a back end's windows have in common, for the framework's own use: a name for transcripts
// and messages, and the progress window's operations. Callers of the framework see Window only as
// an opaque owner (Framework.h).
#include <cstdint>
#include <string>

#include "framework/Framework.h"

namespace zel::fw {

class Window {
public:
  virtual ~Window() = default;
  // How transcripts and error messages name the window ("dialog 122").
  virtual std::wstring Describe() const = 0;
};

// "desktop" for no owner, else the owner's description.
inline std::wstring DescribeOwner(const Window* owner) {
  return owner ? owner->Describe() : std::wstring(L"desktop");
}

class ProgressWindow::Impl : public Window {
public:
  virtual bool IsCreated() const = 0;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetStep(int step) = 0;
  virtual void StepIt() = 0;
  virtual void SetText(const std::wstring& text) = 0;
  virtual void CenterWindow() = 0;
};

} // namespace zel::fw
