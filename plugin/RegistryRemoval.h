#pragma once
// The removal form of a plug-in's registry file: what REGEDIT imports to take back what the file
// set, for a plug-in installed before the tool recorded what each registry file added (with that
// record, OwnedRegistry.h takes back exactly what was added and this form is not used).
//
// Every key header becomes a deletion ("[" turns into "[-", wherever it stands in the line), except
// the header of a key the protected list keeps (ProtectedKeys.h): there the header stays and the
// values under it are left, since nothing tells which of them the plug-in set and which the client,
// the system or another plug-in did. A protected key that does not exist is left alone altogether:
// keeping its header would create it.
//
// The key is judged in the form in which REGEDIT reads the header (regfile's reader): root
// names without regard to case, also abbreviated (HKLM), HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG
// as the keys they show, components compared without regard to case; ".." is an ordinary key name
// there, as it is in the registry. A header whose path the registry cannot take stays a header.
//
// Lines of a section whose values are not deleted (after a deleted header, under a kept one, and
// unreadable lines) become comments (";"), so that the removal imports without complaints and a
// complaint from REGEDIT means something went wrong. Comment and blank lines stay; a file in the
// old one-line format, or no registry file at all, gets the plain "[" to "[-" rewrite.
#include <cstdint>
#include <string>
#include <vector>

#include "plugin/RegistryFileText.h"

namespace zel::plugin {

// `bytes`: the file as read (`file` is the same file, split); `pluginId` names the plug-in's own
// record under the plug-in root.
void MakeRemovalForm(RegistryFileText& file, const std::vector<std::uint8_t>& bytes,
                     const std::wstring& pluginId);

// Whether the key of a header (the text between "[" and the last "]") must survive a removal: the
// protected list keeps it, or it holds a key the list keeps.
bool IsSharedKey(const std::wstring& headerPath, const std::wstring& pluginId);

} // namespace zel::plugin
