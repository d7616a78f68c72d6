#include <vector>

#include "framework/DialogResource.h"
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

// A resource library is only read: Windows maps it as data and runs none of its code.
std::uintptr_t LoadLibrary(const std::wstring& path) {
  platform::LibraryHandle library = 0;
  return platform::Sys().loadResourceLibrary(path, library) == platform::err::kSuccess ? library : 0;
}

void SetCurrent(std::uintptr_t library) { CurrentModule() = library; }

std::uintptr_t Current() { return CurrentModule(); }

void FreeLibrary(std::uintptr_t library) {
  if (library == 0) return;
  // A freed module must not stay the source of strings: its table would be gone.
  if (CurrentModule() == library) CurrentModule() = 0;
  fw::FreeLibrary(library);
}

// A library that exports its table (built from the text sources as code) is read through it; a
// Windows resource library through the resources Windows finds in it.
std::wstring LoadString(std::uint32_t id) {
  std::wstring text;
  const ZelResourceTable* table = detail::ResourceTableOf(CurrentModule());
  if (table) {
    if (!detail::FindString(*table, id, text)) text.clear();
  } else if (platform::Sys().loadString(CurrentModule(), id, text) != platform::err::kSuccess) {
    text.clear();
  }
  return text;
}

std::wstring LoadStringWithName(std::uint32_t id, const std::wstring& name) {
  return text::ReplaceAll(LoadString(id), L"%s", name);
}

bool LoadDialog(std::uint32_t id, DialogTemplate& dialog) {
  const ZelResourceTable* table = detail::ResourceTableOf(CurrentModule());
  if (table) return detail::FindDialog(*table, id, dialog);
  constexpr std::uint32_t kDialogResource = 5; // RT_DIALOG
  std::vector<std::uint8_t> bytes;
  return CurrentModule() != 0 &&
         platform::Sys().findResource(CurrentModule(), kDialogResource, id, bytes) ==
             platform::err::kSuccess &&
         detail::ParseDialogResource(bytes, id, dialog);
}

} // namespace zel::fw::resources
