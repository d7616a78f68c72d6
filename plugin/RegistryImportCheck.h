#pragma once
// The check a plug-in's registry file passes before any of it is imported: it is read as the import
// will read it, line by line against the registry as it is now, and refused whole when one line
// would delete a protected key (ProtectedKeys.h), write into a sealed one, or change or delete a
// value a protected key already holds that the plug-in did not add. A file that passes is imported
// as it stands; the check also says what the import will add (the plug-in's to take back later).
#include <string>
#include <vector>

#include "plugin/OwnedRegistry.h"
#include "regfile/RegFileParser.h"

namespace zel::plugin {

struct ImportCheck {
  bool refused = false;
  std::size_t line = 0; // the line refused
  std::wstring reason;  // why, for the log: "it would delete the protected key ..."
  OwnedRegistry added;  // what the import adds (file left empty)
};

// `owned`: what the plug-in's files added before (every file of it), which it may change and take
// back. The registry is read through zel::platform::Sys().
ImportCheck CheckRegistryImport(const regfile::RegFile& file, const std::wstring& pluginId,
                                const std::vector<OwnedRegistry>& owned);

// The file as the import reads it: UTF-16LE after FF FE, the ANSI code page otherwise.
regfile::RegFile ParseAsImported(const std::vector<std::uint8_t>& bytes);

} // namespace zel::plugin
