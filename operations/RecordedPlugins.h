#pragma once
// The plug-ins the registry records: the subkeys of the plug-in root, as the whole-run operations
// (remove all, repair, upgrades) walk them. A subkey name becomes a plug-in identifier, and so a
// directory the tool deletes from or installs into; anything with write access to the registry
// can have put it there, so a name that is not a usable identifier is logged and skipped.
//
//   CinReg root(kHkeyLocalMachine, 0xF003F, nullptr);         // the plug-in root
//   for (const std::wstring& name : ListRecordedPlugins(root, log)) repair(name);
#include <string>
#include <vector>

class CinReg;
class Clogger;

namespace zel::operations {

// True when `name` may be used as a plug-in identifier; otherwise logs
// "Recorded plug-in %s is not a usable plug-in name and is skipped" and returns false.
bool IsUsableRecordName(const std::wstring& name, const Clogger& log);

// The usable subkey names of `root`, in enumeration order, each once. Taken in one pass before any
// of them is worked on, so that deleting a record on the way neither skips nor repeats another.
std::vector<std::wstring> ListRecordedPlugins(CinReg& root, const Clogger& log);

// The recorded "InstallSource" of the plug-in `name` (its subkey below the plug-in root opened for
// reading); empty when the key or the value is missing.
std::wstring ReadInstallSource(const std::wstring& name);

// Whether the SETUP.INI of `sourceDir` is there to be read: a source on a drive that is gone or a
// share that is not connected is not, and must not be judged as a plug-in without a descriptor.
bool IsSourceReadable(const std::wstring& sourceDir);

// The plug-in's directory on the drive of g_strSrcDir: its first two characters followed by
// "\VUDEDUR\ProdData\TarnPlugin\" and `name`, else the same in "\VUDEDUR\UserData\TarnPlugin\";
// empty when neither exists. A path that would not fit in 260 characters counts as not found.
std::wstring FindOnSourceDrive(const std::wstring& name);

} // namespace zel::operations
