#pragma once
// Where the plug-in model keeps its files of one run, all in the client's install path.
#include <string>

namespace zel::plugin {

// g_strInstallPath + "\Plugin.ini": the run's catalogue, one section per plug-in.
std::wstring CataloguePath();
// g_strInstallPath + "\SETUPTMP.INI": the copy of a SETUP.INI while it is read.
std::wstring TemporaryDescriptorPath();
// g_strInstallPath + "\dependency.txt": the report of plug-ins that cannot be installed.
std::wstring DependencyReportPath();

} // namespace zel::plugin
