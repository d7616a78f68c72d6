// A plug-in's registry files: the path macros filled in and imported on install and update, the
// removal form imported before an uninstall or an update takes a file away.
#include <memory>
#include <optional>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/CatalogueKeys.h"
#include "plugin/OwnedRegistry.h"
#include "plugin/RegistryFileText.h"
#include "plugin/RegistryImportCheck.h"
#include "plugin/RegistryRemoval.h"
#include "plugin/SafeNames.h"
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

pf::ErrorCode ReadWhole(const std::wstring& path, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<pf::OpenFile> file;
  pf::ErrorCode rc = pf::Sys().openFile(path, pf::FileMode::kRead, file);
  if (rc == pf::err::kSuccess) rc = file->ReadToEnd(bytes);
  return rc;
}

// Reads the whole file, lets `change` rewrite its lines and writes it back over the old content.
// A file that cannot be read or reopened for writing is left as it is.
template <typename Change>
void RewriteInPlace(const std::wstring& path, Change&& change) {
  std::vector<std::uint8_t> bytes;
  if (ReadWhole(path, bytes) != pf::err::kSuccess) return;
  RegistryFileText text = zel::plugin::SplitRegistryFile(bytes, pf::Sys().ansiCodePage());
  change(text, bytes);
  std::unique_ptr<pf::OpenFile> file;
  if (pf::Sys().openFile(path, pf::FileMode::kCreate, file) != pf::err::kSuccess) return;
  const std::vector<std::uint8_t> rewritten = zel::plugin::JoinRegistryFile(text);
  (void)file->Write(rewritten.data(), rewritten.size()); // what was written stays, as with fprintf
}

void FillInPathMacros(RegistryFileText& text) {
  zel::plugin::FillInMacros(text, zel::plugin::EncodeForFile(text, g_strInstallPath),
                            zel::plugin::EncodeForFile(text, pf::Sys().systemDirectory()));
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
  RewriteInPlace(path,
                 [](RegistryFileText& text, const std::vector<std::uint8_t>&) { FillInPathMacros(text); });
  // Checked in the form REGEDIT is about to read, and what it adds recorded before it is added.
  std::vector<std::uint8_t> bytes;
  if (const pf::ErrorCode rc = ReadWhole(path, bytes); rc != pf::err::kSuccess) {
    Log(L"The registry file %s cannot be read to be checked, rc= %d; nothing of it is imported", path, rc);
    return false;
  }
  zel::plugin::OwnedRegistry added;
  if (!CheckRegistryFile(path, bytes, &added)) return false;
  if (const pf::ErrorCode rc = zel::plugin::WriteOwnedRegistry(m_strId, added); rc != pf::err::kSuccess) {
    Log(L"What the registry file %s adds cannot be recorded, rc= %d; nothing of it is imported", path, rc);
    return false;
  }
  ShowCatalogue(zel::plugin::Catalogue::Then::kReread); // REGEDIT is a program like any other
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
    Log(L"Registry file %s was not imported completely: REGEDIT ended with exit code %u", path,
        *run.exitCode);
    return false;
  }
  Log(L"Registry file %s, successfully processed", path);
  return true;
}

std::wstring zelPlugin::RegistryEntryName(const std::wstring& path) const {
  const std::wstring directory = m_strInstallPath + L"\\";
  if (path.size() > directory.size() && zel::text::EqualsNoCase(path.substr(0, directory.size()), directory))
    return path.substr(directory.size());
  return path;
}

bool zelPlugin::CheckRegistryFile(const std::wstring& path, const std::vector<std::uint8_t>& bytes,
                                  zel::plugin::OwnedRegistry* added) const {
  // The identifier names the record the list is kept in.
  if (!m_id) {
    Log(L"Plugin identifier %s is not a plain directory name; its registry file %s is not imported", m_strId,
        path);
    return false;
  }
  std::vector<zel::plugin::OwnedRegistry> owned;
  if (const pf::ErrorCode rc = zel::plugin::ReadOwnedRegistry(m_strId, owned); rc != pf::err::kSuccess) {
    Log(L"The list of what plug-in %s added to the registry cannot be read, rc= %d; its registry file %s is "
        L"not "
        L"imported",
        m_strId, rc, path);
    return false;
  }
  const zel::plugin::ImportCheck check =
      zel::plugin::CheckRegistryImport(zel::plugin::ParseAsImported(bytes), m_strId, owned);
  if (check.refused) {
    Log(L"Registry file %s is refused and nothing of it is imported: its line %u would %s", path,
        static_cast<std::uint32_t>(check.line), check.reason);
    return false;
  }
  if (added) {
    const std::wstring entry = RegistryEntryName(path);
    *added =
        zel::plugin::FindOwnedRegistry(owned, entry).value_or(zel::plugin::OwnedRegistry{entry, {}, {}, {}});
    added->Merge(check.added);
  }
  return true;
}

bool zelPlugin::CheckUnappliedRegistryFile(const std::wstring& staged, const std::wstring& destination,
                                           bool mayBeMissing) const {
  std::vector<std::uint8_t> bytes;
  if (const pf::ErrorCode rc = ReadWhole(staged, bytes); rc != pf::err::kSuccess) {
    // A source file that is not there fails its copy later, with its own log line.
    if (mayBeMissing && (rc == pf::err::kFileNotFound || rc == pf::err::kPathNotFound)) return true;
    Log(L"The registry file %s cannot be read to be checked, rc= %d; nothing of it is imported", destination,
        rc);
    return false;
  }
  RegistryFileText text = zel::plugin::SplitRegistryFile(bytes, pf::Sys().ansiCodePage());
  FillInPathMacros(text);
  return CheckRegistryFile(destination, zel::plugin::JoinRegistryFile(text), nullptr);
}

bool zelPlugin::CheckSourceRegistryFiles(const std::wstring& catalogue, const wchar_t* section) const {
  std::wstring entry;
  for (int n = 1; ReadIniValue(m_strId, zel::plugin::NumberedKey(section, n), entry, catalogue) > 0; ++n) {
    if (!AcceptEntry(entry)) continue; // refused again where it would be copied
    const std::wstring source = m_strSourceDir + L"\\" + entry;
    if (!CheckUnappliedRegistryFile(source, source, true)) {
      Log(L"Plugin %s: a registry file of its source is refused; nothing of it is laid down or changed",
          m_strId);
      return false;
    }
  }
  return true;
}

bool zelPlugin::RemoveOwnedValues(const zel::plugin::OwnedRegistry& owned, const std::wstring& path) {
  const bool removed = zel::plugin::RemoveOwnedRegistry(
      owned, m_strId,
      [&](const std::wstring& key, const std::wstring& value, pf::ErrorCode rc) {
        if (value.empty())
          Log(L"Unable to delete the registry key %s added by %s, rc=%d", key, path, rc);
        else
          Log(L"Unable to delete the value %s of the registry key %s added by %s, rc=%d", value, key, path,
              rc);
      },
      [&](const std::wstring& key, const std::wstring& value) {
        Log(L"Plugin %s: its list names %s%s%s, which is protected and stays", m_strId, key,
            value.empty() ? L"" : L", value ", value);
      });
  if (!removed) {
    // The list still names what is left, so that the next removal can take it.
    Log(L"Previous values from %s were not removed completely", path);
    return false;
  }
  if (const pf::ErrorCode rc = zel::plugin::ForgetOwnedRegistry(m_strId, owned.file); rc != pf::err::kSuccess)
    Log(L"The list of what %s added cannot be cleared, rc=%d", path, rc);
  Log(L"Previous values from %s removed", path);
  return true;
}

bool zelPlugin::RemovePreviousValues(const std::wstring& fileName) {
  const std::wstring path = m_strInstallPath + L"\\" + fileName;
  // What the import recorded it added is taken back, whatever became of the file since.
  if (m_id) {
    std::vector<zel::plugin::OwnedRegistry> all;
    if (const pf::ErrorCode rc = zel::plugin::ReadOwnedRegistry(m_strId, all); rc != pf::err::kSuccess) {
      // Its removal form could take what is not the plug-in's: the values stay, and so does the list.
      Log(L"The list of what plug-in %s added to the registry cannot be read, rc= %d; the values of %s are "
          L"left",
          m_strId, rc, path);
      return false;
    }
    if (const auto owned = zel::plugin::FindOwnedRegistry(all, fileName))
      return RemoveOwnedValues(*owned, path);
    // Its list goes once all it named was taken back: nothing of the file is left. Only a plug-in
    // installed before those lists were kept has values that no list names.
    if (m_bOwnedListsKept) return true;
  }
  // A plug-in installed before the tool kept that list: the file's removal form.
  pf::FindData found;
  {
    std::unique_ptr<pf::FileSearch> search;
    if (pf::Sys().findFirst(path, search, found) != pf::err::kSuccess) {
      // Without the file nothing says what it added, now or at a later try.
      Log(L"No .reg file found on %s", m_strInstallPath);
      return true;
    }
  }
  if (!Exists(path)) {
    Log(L"The %s file cannot be processed", found.fileName);
  } else {
    RewriteInPlace(path, [this](RegistryFileText& text, const std::vector<std::uint8_t>& bytes) {
      zel::plugin::MakeRemovalForm(text, bytes, m_strId);
    });
  }
  ShowCatalogue(zel::plugin::Catalogue::Then::kReread); // REGEDIT is a program like any other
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
    return true;
  }
  return false;
}
