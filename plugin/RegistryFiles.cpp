// A plug-in's registry files: the path macros filled in and imported on install and update, the
// removal form imported before an uninstall or an update takes a file away.
#include <memory>
#include <optional>

#include "platform/Platform.h"
#include "plugin/RegistryFileText.h"
#include "plugin/RegistryRemoval.h"
#include "plugin/ShellProcess.h"
#include "plugin/zelPlugin.h"
#include "support/Globals.h"

namespace pf = zel::platform;
using zel::plugin::RegistryFileText;

namespace {

struct RegeditRun {
  pf::ErrorCode launchError = pf::err::kSuccess;
  std::optional<std::uint32_t> exitCode; // empty when it cannot be read
};

// REGEDIT /S on the file, waited for: only its exit code tells whether the import worked.
RegeditRun RunRegedit(const std::wstring& path) {
  RegeditRun run;
  // A quote in the name would end the quoted argument early and hand REGEDIT the rest as further
  // arguments; no Windows file name has one.
  if (path.find(L'"') != std::wstring::npos) {
    run.launchError = pf::err::kInvalidName;
    return run;
  }
  ShellProcess regedit;
  regedit.StartAndWait(L"REGEDIT.EXE", L" /S \"" + path + L"\"");
  run.launchError = regedit.GetResult();
  std::uint32_t exitCode = 0;
  if (run.launchError == pf::err::kSuccess && regedit.GetExitCode(exitCode)) run.exitCode = exitCode;
  return run;
}

// Reads the whole file, lets `change` rewrite its lines and writes it back over the old content.
// A file that cannot be read or reopened for writing is left as it is.
template <typename Change>
void RewriteInPlace(const std::wstring& path, Change&& change) {
  std::vector<std::uint8_t> bytes;
  {
    std::unique_ptr<pf::OpenFile> file;
    if (pf::Sys().openFile(path, pf::FileMode::kRead, file) != pf::err::kSuccess) return;
    if (file->ReadToEnd(bytes) != pf::err::kSuccess) return;
  }
  RegistryFileText text = zel::plugin::SplitRegistryFile(bytes, pf::Sys().ansiCodePage());
  change(text, bytes);
  std::unique_ptr<pf::OpenFile> file;
  if (pf::Sys().openFile(path, pf::FileMode::kCreate, file) != pf::err::kSuccess) return;
  const std::vector<std::uint8_t> rewritten = zel::plugin::JoinRegistryFile(text);
  (void)file->Write(rewritten.data(), rewritten.size()); // what was written stays, as with fprintf
}

bool Exists(const std::wstring& path) {
  std::uint32_t attributes = 0;
  return pf::Sys().getFileAttributes(path, attributes) == pf::err::kSuccess;
}

} // namespace

bool zelPlugin::ApplyRegistryFile(const std::wstring& path, RegistryFileUse use) {
  if (!Exists(path)) {
    Log(L"The registry file: %s, cannot be processed", path);
    return false;
  }
  RewriteInPlace(path, [](RegistryFileText& text, const std::vector<std::uint8_t>&) {
    zel::plugin::FillInMacros(text, zel::plugin::EncodeForFile(text, g_strInstallPath),
                              zel::plugin::EncodeForFile(text, pf::Sys().systemDirectory()));
  });
  const RegeditRun run = RunRegedit(path);
  if (run.launchError != pf::err::kSuccess) {
    if (use == RegistryFileUse::kInstall)
      Log(L"Registry file %s cannot be processed successfully rc=%d", path, run.launchError);
    else
      Log(L"Unable to process %s file", path);
    return false;
  }
  if (!run.exitCode) {
    Log(L"The exit code of REGEDIT for %s cannot be read", path);
    return false;
  }
  if (*run.exitCode != 0) {
    Log(L"Registry file %s was not imported completely: REGEDIT ended with exit code %u", path, *run.exitCode);
    return false;
  }
  Log(L"Registry file %s, successfully processed", path);
  return true;
}

void zelPlugin::RemovePreviousValues(const std::wstring& fileName) {
  const std::wstring path = m_strInstallPath + L"\\" + fileName;
  pf::FindData found;
  {
    std::unique_ptr<pf::FileSearch> search;
    if (pf::Sys().findFirst(path, search, found) != pf::err::kSuccess) {
      Log(L"No .reg file found on %s", m_strInstallPath);
      return;
    }
  }
  if (!Exists(path)) {
    Log(L"The %s file cannot be processed", found.fileName);
  } else {
    RewriteInPlace(path, [this](RegistryFileText& text, const std::vector<std::uint8_t>& bytes) {
      zel::plugin::MakeRemovalForm(text, bytes, m_strId);
    });
  }
  const RegeditRun run = RunRegedit(path);
  if (run.launchError != pf::err::kSuccess) {
    Log(L"Unable to remove previous values from %s", path);
  } else if (!run.exitCode) {
    Log(L"The exit code of REGEDIT for %s cannot be read", path);
  } else if (*run.exitCode != 0) {
    Log(L"Previous values from %s were not removed completely: REGEDIT ended with exit code %u", path,
        *run.exitCode);
  } else {
    Log(L"Previous values from %s removed", path);
  }
}
