#pragma once
// While an unattended operation runs (the silent install, removing every plug-in, the repair),
// nobody is there to end a program that never ends: the programs the run waits for get the time
// the setting ProgramTimeLimitSeconds allows (no limit when it is not set, or 0), and are ended
// after it. The limit goes when the operation ends.
class UnattendedPrograms {
public:
  UnattendedPrograms();
  ~UnattendedPrograms();
  UnattendedPrograms(const UnattendedPrograms&) = delete;
  UnattendedPrograms& operator=(const UnattendedPrograms&) = delete;
};
