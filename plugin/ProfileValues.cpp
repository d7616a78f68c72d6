// The values the plug-in model reads from its profile files (SETUP.INI, MRISETUP.INI, the lists it
// keeps) and the catalogue, and writes into the catalogue; the judgement of a file name read there.
#include "platform/Platform.h"
#include "plugin/Catalogue.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;

namespace {

constexpr std::uint32_t kValueBuffer = 260;

} // namespace

int zelPlugin::ReadIniValue(const std::wstring& section, const std::wstring& key, std::wstring& result,
                            const std::wstring& file) const {
  wchar_t buffer[kValueBuffer] = {};
  pf::ErrorCode error = pf::err::kSuccess;
  std::uint32_t count =
      zel::plugin::ReadProfileString(section.c_str(), key.c_str(), L"", buffer, kValueBuffer, file, &error);
  // Missing files, sections and keys read as empty by design; any other error means the value
  // there was not read, and a list read on past it would come back cut short.
  if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound &&
      error != pf::err::kMoreData) {
    Log(L"Cannot read %s of section %s in %s, rc= %d", key, section, file, static_cast<int>(error));
    if (m_dwReadError == 0) m_dwReadError = error;
  }
  if (count >= kValueBuffer) count = kValueBuffer - 1;
  const std::wstring_view read(buffer, count);
  // A NUL inside the value ends it: that is all a C caller, and the catalogue written from it, sees.
  result.assign(read.substr(0, read.find(L'\0')));
  return static_cast<int>(result.size());
}

int zelPlugin::ReadContainedName(const std::wstring& section, const std::wstring& key, std::wstring& result,
                                 const std::wstring& file) const {
  const int count = ReadIniValue(section, key, result, file);
  if (count == 0 || AcceptEntry(result)) return count;
  result.clear();
  return 0;
}

void zelPlugin::LogUnsafeEntry(const std::wstring& entry) const {
  Log(L"Plugin %s: %s leads out of its directory and is ignored", m_strId, entry);
}

// An entry that would lead out of its directory, or that a copy or delete would take as a pattern,
// is never listed in the catalogue: the install copies and the uninstall deletes what the
// catalogue lists, as it reads it back.
bool zelPlugin::AcceptEntry(const std::wstring& entry) const {
  switch (zel::plugin::CheckFileEntry(entry)) {
  case zel::plugin::EntryCheck::kSafe: return true;
  case zel::plugin::EntryCheck::kLeadsOut: LogUnsafeEntry(entry); return false;
  case zel::plugin::EntryCheck::kUnusable: break;
  }
  Log(L"Plugin %s: %s is not a usable file name and is ignored", m_strId, entry);
  return false;
}

bool zelPlugin::Mirror(const std::wstring& catalogue, const std::wstring& key,
                       const std::wstring& value) const {
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::WriteProfileString(m_strId.c_str(), key.c_str(), value.c_str(), catalogue, &error))
    return true;
  // The install reads its lists back from the catalogue: one with a line missing is cut short.
  Log(L"Cannot write %s=%s to %s, rc= %d", key, value, catalogue, static_cast<int>(error));
  if (m_dwReadError == 0) m_dwReadError = error;
  return false;
}

// A run that does not start from a new catalogue (silent install, upgrade, repair) would otherwise
// keep keys of an earlier read of this plug-in, and copy or run what today's SETUP.INI no longer
// names. A catalogue without the section is left as it is, not created.
void zelPlugin::ClearCatalogueSection(const std::wstring& catalogue) const {
  // A key list that does not fit still answers the buffer's size less two, so any room will do.
  wchar_t keys[kValueBuffer] = {};
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::ReadProfileString(m_strId.c_str(), nullptr, L"", keys, kValueBuffer, catalogue, &error) ==
      0) {
    // Read as empty: the keys an earlier read left stay, and today's read writes over them.
    if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound)
      Log(L"Cannot read the catalogue %s to empty the section of plugin %s, rc= %d", catalogue, m_strId,
          static_cast<int>(error));
    return;
  }
  if (!zel::plugin::WriteProfileString(m_strId.c_str(), nullptr, nullptr, catalogue)) {
    Log(L"Cannot clear the section of plugin %s in %s", m_strId, catalogue);
  }
}

bool zelPlugin::ShowCatalogue(zel::plugin::Catalogue::Then then) const {
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::Catalogue::OfRun().Flush(error, then)) return true;
  // The install reads its lists back from the catalogue: one the file lacks is cut short there.
  Log(L"Cannot write the catalogue %s, rc= %d", zel::plugin::CataloguePath(), static_cast<int>(error));
  if (m_dwReadError == 0) m_dwReadError = error;
  return false;
}
