#pragma once
// The silent install: the plug-ins an administrator lists in ZELSILENTPLG.INI are installed (YES)
// or uninstalled (NO) without a window, each line on its own, and every outcome is logged.
//
//   SilentInstaller silent(run);
//   if (!silent.Run()) ...;   // no list, or an empty one
#include <cstdint>
#include <string>

#include "support/Clogger.h"

namespace zel::plugin {
class PluginId;
}

namespace zel::operations {

class RunContext;

class SilentInstaller : public Clogger {
public:
  explicit SilentInstaller(const RunContext& run) : m_run(run) {}

  // Installs the YES lines and uninstalls the NO lines of section "Plugins" of
  // g_strSilentIni\ZELSILENTPLG.INI, each with a plug-in object of its own; everything is
  // reported in the log only. False when the section is missing or empty.
  bool Run();

private:
  // `budget` is the free space left for the plug-ins still to be installed.
  void SilentLine(const std::wstring& line, std::uint64_t& budget);
  void SilentUninstall(const zel::plugin::PluginId& id);
  void SilentInstallOne(const zel::plugin::PluginId& id, std::uint64_t& budget);
  // The plug-in's directory in the product-data tree, else in the user-data tree; empty, with a
  // log line, when neither has it. `fromProductData` tells which tree it came from.
  std::wstring LocateSilentPlugin(const std::wstring& id, bool& fromProductData);

  const RunContext& m_run;
};

} // namespace zel::operations
