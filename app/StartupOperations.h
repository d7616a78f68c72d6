#pragma once
// The operations start-up dispatches to. Start-up decides which of them a run performs and in
// which order; the operations themselves live in the plug-in, operations and wizard layers.
// Tests give start-up a recording implementation to check the dispatch.
#include <string>

#include "operations/WizardMode.h"

class StartupOperations {
public:
  virtual ~StartupOperations() = default;

  // "/REMOVE": a plug-in object with `name` as its identifier and "uninstall" as its source is
  // built; when it is installed it is uninstalled. Start-up has checked that its key exists.
  virtual void UninstallPlugin(const std::wstring& name) = 0;
  // "/REMOVEPROD": every installed plug-in is removed.
  virtual void RemoveAllPlugins() = 0;
  // "/REPAIR": every installed plug-in is reinstalled from g_strSrcDir.
  virtual void RepairPlugins() = 0;
  // Constructs the wizard with `mode` (which performs the mode's work), shows it modally when
  // `showModal` is set, and destroys it.
  virtual void RunWizard(WizardMode mode, bool showModal) = 0;
};

// The operations of this build.
StartupOperations& DefaultStartupOperations();
