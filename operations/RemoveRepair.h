#pragma once
// The two whole-run operations that walk the registry record of installed plug-ins instead of a
// source: removing every plug-in when the client product goes, and reinstalling every installed
// plug-in from where it came. Both log through the caller's logger (start-up's, "ZELINPLG").
//
//   zel::operations::RemoveAllPlugins(app);   // "/REMOVEPROD"
//   zel::operations::RepairPlugins(app);      // "/REPAIR", g_strSrcDir set and not empty
class Clogger;

namespace zel::operations {

// Uninstalls every installed plug-in of the plug-in root, then deletes the root (only when no
// subkey is left) and the empty directory g_strInstallPath\Plugins ("Unable to delete %s directory "
// when it cannot be removed). The enumeration starts over after each uninstall that really deleted
// the plug-in's subkey. A plug-in whose uninstall failed, or left its subkey behind, and a subkey
// that is not a usable plug-in name, are visited once per run and keep their subkeys.
void RemoveAllPlugins(const Clogger& log);

// Each usable recorded plug-in once, in enumeration order: an installed plug-in is installed again
// from its recorded "InstallSource" (or, when that is empty or its SETUP.INI cannot be read, from
// its directory on g_strSrcDir's drive), and uninstalled when that readable copy is blocked (its
// dependencies are no longer met, ...). A plug-in whose source cannot be read anywhere is logged and
// left installed as it is. A failed install shows message 4065 (title 4025) and is logged.
void RepairPlugins(const Clogger& log);

} // namespace zel::operations
