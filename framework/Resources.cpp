#include "framework/Framework.h"
#include "framework/ResourceTable.h"
#include "platform/Platform.h"
#include "platform/Text.h"

// The resource module of the process: the library that strings and dialog templates come from.
namespace zel::fw::resources {
namespace {

std::uintptr_t& CurrentModule() {
  static std::uintptr_t current = 0;
  return current;
}

} // namespace

std::uintptr_t LoadLibrary(const std::wstring& path) {
  platform::LibraryHandle library = 0;
  if (platform::Sys().loadLibrary(path, library) != platform::err::kSuccess) return 0;
  return library;
}

void SetCurrent(std::uintptr_t library) { CurrentModule() = library; }

std::uintptr_t Current() { return CurrentModule(); }

void FreeLibrary(std::uintptr_t library) {
  if (library == 0) return;
  // A freed module must not stay the source of strings: its table would be gone.
  if (CurrentModule() == library) CurrentModule() = 0;
  platform::Sys().freeLibrary(library);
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
