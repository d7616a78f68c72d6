#pragma once
// The project's English resource library, installed into a test machine and made the source of
// strings, so that tests compare against the texts the tool really loads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/Framework.h"

namespace zel::test {

// Copies build/bin/MRI2924/ZELINRES.DLL to `hostDll` (the host file of `windowsDll`), loads it
// through the platform and makes it current. Returns the library, 0 (with a failure) when it could
// not be loaded.
inline std::uintptr_t InstallResourceLibrary(const std::filesystem::path& hostDll,
                                             const std::wstring& windowsDll) {
  std::filesystem::create_directories(hostDll.parent_path());
  std::filesystem::copy_file(std::filesystem::path(ZEL_BIN_DIR) / "MRI2924" / "ZELINRES.DLL", hostDll,
                             std::filesystem::copy_options::overwrite_existing);
  const std::uintptr_t library = fw::resources::LoadLibrary(windowsDll);
  EXPECT_NE(library, 0u) << "resource library not loadable";
  if (library) fw::resources::SetCurrent(library);
  return library;
}

} // namespace zel::test
