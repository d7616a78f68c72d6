#include "framework/Framework.h"
#include "framework/ResourceTable.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::fw {

std::uintptr_t LoadLibrary(const std::wstring& path, std::uint32_t* error) {
  platform::LibraryHandle library = 0;
  const platform::ErrorCode code = platform::Sys().loadLibrary(path, library);
  if (error) *error = code;
  return code == platform::err::kSuccess ? library : 0;
}

void FreeLibrary(std::uintptr_t library) {
  if (library != 0) platform::Sys().freeLibrary(library);
}

} // namespace zel::fw

// The resource module of the process: the library that strings and dialog templates come from.
namespace zel::fw::resources {
namespace {

std::uintptr_t& CurrentModule() {
  static std::uintptr_t current = 0;
  return current;
}

} // namespace

std::uintptr_t LoadLibrary(const std::wstring& path) { return fw::LoadLibrary(path); }

void SetCurrent(std::uintptr_t library) { CurrentModule() = library; }

std::uintptr_t Current() { return CurrentModule(); }

void FreeLibrary(std::uintptr_t library) {
  if (library == 0) return;
  // A freed module must not stay the source of strings: its table would be gone.
  if (CurrentModule() == library) CurrentModule() = 0;
  fw::FreeLibrary(library);
}

std::wstring LoadString(std::uint32_t id) {
  std::wstring text;
  const ZelResourceTable* table = detail::ResourceTableOf(CurrentModule());
  if (table && !detail::FindString(*table, id, text)) text.clear();
  return text;
}

std::wstring LoadStringWithName(std::uint32_t id, const std::wstring& name) {
  return text::ReplaceAll(LoadString(id), L"%s", name);
}

bool LoadDialog(std::uint32_t id, DialogTemplate& dialog) {
  const ZelResourceTable* table = detail::ResourceTableOf(CurrentModule());
  return table && detail::FindDialog(*table, id, dialog);
}

} // namespace zel::fw::resources
