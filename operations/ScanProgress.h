#pragma once
// The progress windows of the operations: the one the wizard shows while it scans the source and
// reads every plug-in's descriptor, and the one shown while plug-ins are installed or upgraded. The
// windows themselves belong to the layer above; the operations only step them, once per plug-in,
// and close them by destroying them.
#include <functional>
#include <memory>
#include <string>

namespace zel::fw {
class Window;
}

class ScanProgress {
public:
  virtual ~ScanProgress() = default;

  virtual void SetRange(int low, int high) = 0;
  virtual void SetStep(int step) = 0;
  virtual void StepIt() = 0;
};

// Opens a progress window. An empty factory means the run shows none.
using ScanProgressFactory = std::function<std::unique_ptr<ScanProgress>()>;

// The progress window shown while plug-ins are installed, removed or upgraded: the bar of the
// scan's window and a line naming the plug-in being worked on.
class InstallProgress : public ScanProgress {
public:
  virtual void SetText(const std::wstring& text) = 0;
  // The window as the owner of a message box about the plug-in being worked on; null when there
  // is no window to own one.
  virtual zel::fw::Window* AsOwner() = 0;
};

// Opens an install progress window owned by `owner` (null: the desktop). An empty factory means
// the run shows none.
using InstallProgressFactory = std::function<std::unique_ptr<InstallProgress>(zel::fw::Window* owner)>;
