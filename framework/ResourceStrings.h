#pragma once
// Strings of the current resource module by number: the part of the framework that layers without
// windows (the plug-in model) use. Framework.h offers it with the rest of the resource module.
#include <cstdint>
#include <string>

namespace zel::fw::resources {

// String `id` of the current module; empty when there is no module or no such string.
std::wstring LoadString(std::uint32_t id);

} // namespace zel::fw::resources
