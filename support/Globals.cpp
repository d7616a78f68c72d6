#include "support/Globals.h"

#include "platform/Platform.h"

std::wstring g_strInstallPath;
std::wstring g_strLogFile;
std::wstring g_strSrcDir;
std::wstring g_strSilentIni;
bool g_bMajorUpgrade = false;
bool g_bLaunchUnnav = false;
std::uint32_t g_dwProgramTimeLimit = zel::platform::kInfinite;
std::uint64_t g_dwRequiredSpace = 0;

void ChangeRequiredSpace(std::uint64_t bytes, bool checked) {
  if (checked) {
    g_dwRequiredSpace += bytes;
  } else {
    g_dwRequiredSpace -= bytes < g_dwRequiredSpace ? bytes : g_dwRequiredSpace;
  }
}
