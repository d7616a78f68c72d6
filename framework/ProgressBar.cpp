#include "framework/ProgressBar.h"

#include <algorithm>

namespace zel::fw {

void ProgressBar::SetRange(int low, int high) {
  low_ = low;
  high_ = high;
  if (high_ >= low_)
    position_ = std::clamp(position_, low_, high_);
  else
    position_ = low_;
}

void ProgressBar::StepIt() {
  const long long span = static_cast<long long>(high_) - low_;
  long long next = static_cast<long long>(position_) + step_;
  if (span <= 0) {
    position_ = low_;
    return;
  }
  // Past either end the bar wraps round to the other end, keeping the overshoot.
  if (next > high_)
    next = low_ + (next - low_) % span;
  else if (next < low_)
    next = high_ - (high_ - next) % span;
  position_ = static_cast<int>(next);
}

} // namespace zel::fw
