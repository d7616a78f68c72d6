#pragma once
// Process-wide values of one run. Start-up sets most of them; the operations that own a value say
// when they change it. Each is empty, false or 0 until it is set.
#include <cstdint>
#include <string>

extern std::wstring g_strInstallPath; // the client product's install path ("InstallPath")
extern std::wstring g_strLogFile;     // g_strInstallPath + "\instlog.txt"; empty until then
extern std::wstring g_strSrcDir;      // the run's source ("/SRCDIR" or "/SHAREHOST" value)
extern std::wstring g_strSilentIni;   // directory of the silent list ("/ZELSILENTPLG" value)
extern bool g_bMajorUpgrade;          // a major upgrade is running
extern bool g_bLaunchUnnav;           // start zelunnav.exe at exit
// How long, in milliseconds, a program the run waits for may run before it is ended: no limit
// (0xFFFFFFFF, the platform's kInfinite) unless start-up set one for an unattended operation.
extern std::uint32_t g_dwProgramTimeLimit;
// Bytes needed by the checked plug-ins that are not installed. 64 bits and never below 0: the
// selection page keeps it as a running total, and the install of the selection replaces it with the
// sum of the final check states before it compares it with the free space.
extern std::uint64_t g_dwRequiredSpace;

// The selection page's bookkeeping of one check change: adds `bytes` to g_dwRequiredSpace for an
// entry that is now checked, takes them away for one that is now unchecked, stopping at 0 (an entry
// that started checked was never added).
void ChangeRequiredSpace(std::uint64_t bytes, bool checked);
