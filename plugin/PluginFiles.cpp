#include "plugin/PluginFiles.h"

#include "support/Globals.h"

namespace zel::plugin {

std::wstring CataloguePath() { return g_strInstallPath + L"\\Plugin.ini"; }

std::wstring TemporaryDescriptorPath() { return g_strInstallPath + L"\\SETUPTMP.INI"; }

std::wstring DependencyReportPath() { return g_strInstallPath + L"\\dependency.txt"; }

} // namespace zel::plugin
