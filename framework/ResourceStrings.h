#pragma once
// The resource module without windows: which library strings come from, and its strings by number.
// Layers without windows (the plug-in model, which reads a plug-in's name library) use this part;
// Framework.h offers it with the dialog templates.
#include <cstdint>
#include <string>

namespace zel::fw::resources {

// Loads a resource library (ZELINRES.DLL, a plug-in's name library); 0 when it cannot be loaded.
std::uintptr_t LoadLibrary(const std::wstring& path);
// Makes a loaded library the source of strings and dialogs; 0 clears it.
void SetCurrent(std::uintptr_t library);
std::uintptr_t Current();
// Frees a library; when it was the current module the current module is cleared.
void FreeLibrary(std::uintptr_t library);

// String `id` of the current module; empty when there is no module or no such string.
std::wstring LoadString(std::uint32_t id);
// String `id` with every "%s" replaced by `name` as plain text: a plug-in name is never a format.
std::wstring LoadStringWithName(std::uint32_t id, const std::wstring& name);

} // namespace zel::fw::resources
