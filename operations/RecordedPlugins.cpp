#include "operations/RecordedPlugins.h"

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "plugin/PluginId.h"
#include "support/CinReg.h"
#include "support/Clogger.h"
#include "support/Globals.h"

namespace zel::operations {
namespace {

// The probe copies the path into a buffer of MAX_PATH characters, terminator included.
constexpr std::size_t kProbeBuffer = 260;

bool Exists(const std::wstring& path) {
  if (path.size() >= kProbeBuffer) return false;
  zel::platform::FileFinder finder;
  return finder.Probe(path);
}

} // namespace

bool IsUsableRecordName(const std::wstring& name, const Clogger& log) {
  if (zel::plugin::PluginId::Make(name)) return true;
  log.Log(L"Recorded plug-in %s is not a usable plug-in name and is skipped", name);
  return false;
}

std::vector<std::wstring> ListRecordedPlugins(CinReg& root, const Clogger& log) {
  std::vector<std::wstring> names;
  root.RestartEnum();
  for (std::wstring name = root.EnumNextSubkey(); !name.empty(); name = root.EnumNextSubkey()) {
    if (IsUsableRecordName(name, log)) names.push_back(name);
  }
  return names;
}

std::wstring ReadInstallSource(const std::wstring& name) {
  CinReg record(zel::platform::kHkeyLocalMachine, zel::platform::kKeyRead, name);
  return record.ReadString(L"InstallSource");
}

bool IsSourceReadable(const std::wstring& sourceDir) {
  if (sourceDir.empty()) return false;
  std::unique_ptr<zel::platform::OpenFile> file;
  return zel::platform::Sys().openFile(sourceDir + L"\\SETUP.INI", zel::platform::FileMode::kRead, file) ==
         zel::platform::err::kSuccess;
}

std::wstring FindOnSourceDrive(const std::wstring& name) {
  const std::wstring drive = g_strSrcDir.substr(0, 2);
  for (const wchar_t* tree : {L"\\VUDEDUR\\ProdData\\TarnPlugin\\", L"\\VUDEDUR\\UserData\\TarnPlugin\\"}) {
    const std::wstring candidate = drive + tree + name;
    if (Exists(candidate)) return candidate;
  }
  return {};
}

} // namespace zel::operations
