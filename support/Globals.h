#pragma once
// Process-wide values of one run. Start-up sets most of them; the operations that own a value say
// when they change it. Each is empty, false or 0 until it is set.
#include <cstdint>
#include <string>

extern std::wstring g_strInstallPath;   // the client product's install path ("InstallPath")
extern std::wstring g_strLogFile;       // g_strInstallPath + "\instlog.txt"; empty until then
extern std::wstring g_strSrcDir;        // the run's source ("/SRCDIR" or "/SHAREHOST" value)
extern std::wstring g_strSilentIni;     // directory of the silent list ("/ZELSILENTPLG" value)
extern bool g_bMajorUpgrade;            // a major upgrade is running
extern bool g_bLaunchUnnav;             // start zelunnav.exe at exit
extern std::uint32_t g_dwRequiredSpace; // bytes needed by the checked plug-ins
