#pragma once
// The application object: start-up finds the install path, opens the log, reads the command line,
// locates the translated resources and dispatches the one operation of the run; exit frees the
// resources and, when asked, starts zelunnav.exe.
#include <cstdint>
#include <string>

#include "app/StartupOperations.h"
#include "framework/Framework.h"
#include "support/Clogger.h"

class CCmdLine;

class CZelinplgApp : public zel::fw::Application, public Clogger {
public:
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

  StartupOperations& m_operations;
  std::uintptr_t m_hResources = 0;
};
