#pragma once
// The operation a run of the wizard object performs, chosen by start-up and fixed when the wizard
// is constructed. The numbers are part of the tool's behaviour (they are logged and compared), so
// they are spelled out.
enum WizardMode : int {
  MODE_DEPENDENCIES = 1,    // show the dependency report only
  MODE_INSTALL = 2,         // interactive install from a source directory (caller "WI")
  MODE_INSTALL_SHARE = 3,   // interactive install from the host share (caller "TARNGUI")
  MODE_SILENT = 4,          // silent install from the silent list
  MODE_UPGRADE_CONSOLE = 5, // minor upgrade started by the console
  MODE_UPGRADE_SETUP = 6,   // minor upgrade started by the client's setup
};
