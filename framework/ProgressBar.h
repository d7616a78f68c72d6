#pragma once
// The arithmetic of a progress bar control, kept apart from any toolkit so that every back end
// moves the bar the same way: range 0..100 and step 10 until set, and a step past the end of the
// range starts over from the beginning, as the platform's control does.
namespace zel::fw {

class ProgressBar {
public:
  void SetRange(int low, int high);
  void SetStep(int step) { step_ = step; }
  void StepIt();

  int Low() const { return low_; }
  int High() const { return high_; }
  int Step() const { return step_; }
  int Position() const { return position_; }

private:
  int low_ = 0;
  int high_ = 100;
  int step_ = 10;
  int position_ = 0;
};

} // namespace zel::fw
