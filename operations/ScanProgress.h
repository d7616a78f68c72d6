#pragma once
// The progress window the wizard shows while it scans the source and reads every plug-in's
// descriptor. The window itself belongs to the layer above; the wizard only steps it, once per
// plug-in, and closes it by destroying it.
#include <functional>
#include <memory>

class ScanProgress {
public:
  virtual ~ScanProgress() = default;

  virtual void SetRange(int low, int high) = 0;
  virtual void SetStep(int step) = 0;
  virtual void StepIt() = 0;
};

// Opens a progress window. An empty factory means the run shows none.
using ScanProgressFactory = std::function<std::unique_ptr<ScanProgress>()>;
