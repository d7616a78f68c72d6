#pragma once
#include <string>

#include "ResourceSources.h"

namespace zel::rescomp {

// C++ source of a library that exports `resources` as a ZelResourceTable (ResourceFormat.h).
// Texts are written as plain ASCII literals with every other byte escaped, so the generated file
// compiles the same under any source character set.
std::string EmitCpp(const Resources& resources, const std::string& origin);

} // namespace zel::rescomp
