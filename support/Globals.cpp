#include "support/Globals.h"

std::wstring g_strInstallPath;
std::wstring g_strLogFile;
std::wstring g_strSrcDir;
std::wstring g_strSilentIni;
bool g_bMajorUpgrade = false;
bool g_bLaunchUnnav = false;
std::uint32_t g_dwRequiredSpace = 0;
