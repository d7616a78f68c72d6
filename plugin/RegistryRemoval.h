#pragma once
// The removal form of a plug-in's registry file: what REGEDIT imports to take back what the file
// set.
//
// Every key header becomes a deletion ("[" turns into "[-", wherever it stands in the line), except
// the header of a key the plug-in shares with others: a hive root, Software, the client's own keys
// and every key above them, the client's component records under Selectively_Installable_Components
// and the plug-in root with the other plug-ins' records below it. Deleting one of those would take
// the client's settings or other plug-ins with it, so its header is kept and each value the file
// sets under it becomes a deletion of that value ("name"=-). A shared key that does not exist is
// left alone altogether: keeping its header would create it.
//
// The key is judged in the form in which REGEDIT reads the header (tools/regfile's reader): root
// names without regard to case, also abbreviated (HKLM), HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG
// as the keys they show, components compared without regard to case; ".." is an ordinary key name
// there, as it is in the registry. A header whose path the registry cannot take stays a header.
//
// Lines of a section whose values are not deleted one by one (after a deleted header, and the
// continuation lines and unreadable lines under a kept one) become comments (";"), so that the
// removal imports without complaints and a complaint from REGEDIT means something went wrong.
// Comment and blank lines stay; a file in the old one-line format, or no registry file at all,
// gets the plain "[" to "[-" rewrite.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/RegistryFileText.h"

namespace zel::plugin {

// `bytes`: the file as read (`file` is the same file, split); `pluginId` names the plug-in's own
// record under the plug-in root.
void MakeRemovalForm(RegistryFileText& file, const std::vector<std::uint8_t>& bytes,
                     const std::wstring& pluginId);

// Whether the key of a header (the text between "[" and the last "]") must survive a removal.
bool IsSharedKey(const std::wstring& headerPath, const std::wstring& pluginId);

} // namespace zel::plugin
