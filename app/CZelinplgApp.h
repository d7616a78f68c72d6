#pragma once
// The application object: start-up finds the install path, opens the log, reads the command line,
// locates the translated resources and dispatches the one operation of the run; exit frees the
// resources and, when asked, starts zelunnav.exe.
#include <cstdint>
#include <string>

#include "app/RunLock.h"
#include "app/StartupOperations.h"
#include "framework/Framework.h"
#include "support/Clogger.h"

class CCmdLine;

class CZelinplgApp : public zel::fw::Application, public Clogger {
public:
  // The process's exit code: 0 when the run happened (what it did is in the log); otherwise it
  // ended before it changed anything.
  static constexpr int kExitDone = 0;
  static constexpr int kExitNotStarted = 1;   // the machine cannot be used (no lock, a relative root)
  static constexpr int kExitOtherRunBusy = 2; // another installation ran for all of the wait
  // With the setting ExitCodeReportsFailures at 1, a run that happened ends with the code its
  // record of outcomes asks for (operations/RunOutcomes.h): 4 a plug-in failed or was done in part,
  // 5 the user cancelled.

  explicit CZelinplgApp(StartupOperations& operations = DefaultStartupOperations());

  bool InitInstance() override;
  int ExitInstance() override;

private:
  bool ReadInstallPath();
  std::wstring FindLanguageDirectory() const;
  bool LoadResourceLibrary(const std::wstring& path);
  void UninstallOne(const CCmdLine& cmdLine);
  void RemoveProduct();
  bool Repair(const CCmdLine& cmdLine);
  void Silent(const CCmdLine& cmdLine);
  void MinorUpgrade(const std::wstring& caller);
  void InteractiveInstall(const CCmdLine& cmdLine, const std::wstring& caller);

  // Waits for the lock that keeps runs apart; false (with the exit code set) when the run must end.
  bool TakeRunLock();

  StartupOperations& m_operations;
  std::uintptr_t m_hResources = 0;
  RunLock m_runLock;
  int m_nExitCode = kExitDone;
};
