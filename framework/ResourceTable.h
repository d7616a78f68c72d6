#pragma once
// Reading the exported table of a loaded resource library (ResourceFormat.h) into the
// framework's types.
#include <cstdint>
#include <string>

#include "framework/DialogTemplate.h"
#include "framework/ResourceFormat.h"

namespace zel::fw::detail {

// The table of a loaded library, or null when it exports none or one of another version.
const ZelResourceTable* ResourceTableOf(std::uintptr_t library);

// String `id` of `table`; false when it has none.
bool FindString(const ZelResourceTable& table, std::uint32_t id, std::wstring& text);
// A control of a table in the framework's form.
ControlTemplate ControlOf(const ZelResourceControl& control);
// Dialog `id` of `table`; false when it has none.
bool FindDialog(const ZelResourceTable& table, std::uint32_t id, DialogTemplate& dialog);

} // namespace zel::fw::detail
