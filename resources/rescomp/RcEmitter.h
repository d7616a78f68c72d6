#pragma once
// Writes the text sources of a resource library as a Windows resource script (.rc): a string table
// and a DIALOGEX template per dialog, for windres to build a resource-only DLL.
#include <string>

#include "ResourceSources.h"

namespace zel::rescomp {

// `origin` names the sources in the header comment.
std::string EmitRc(const Resources& resources, const std::string& origin);

} // namespace zel::rescomp
