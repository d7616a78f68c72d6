// Reading a plug-in's SETUP.INI into the object and mirroring it into the catalogue.
#include <iterator>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/Catalogue.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;
using zel::text::EqualsNoCase;
using zel::text::ToInt;

namespace {

constexpr const wchar_t* kPluginInfo = L"Plugin Info";
constexpr std::uint32_t kValueBuffer = 260;

bool IsYes(const std::wstring& value) { return EqualsNoCase(value, L"YES"); }

} // namespace

zelPlugin::zelPlugin(const std::wstring& id, const std::wstring& sourceDir)
    : Clogger(kZelinplgComponent), m_strId(id), m_strSourceDir(sourceDir) {}

int zelPlugin::ReadIniValue(const std::wstring& section, const std::wstring& key,
                            std::wstring& result, const std::wstring& file) const {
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

bool zelPlugin::IsBlocked() const {
  return m_bReleaseMismatch || m_bHasDependencies || m_bLanguageProblem || m_bDependencyUnmet ||
         m_dwDependencyCheckError != 0 || m_bUnsafeIdentifier || m_bDescriptorRefused;
}

const zelPlugin::zelPlugInMRI* zelPlugin::GetMRIEntry(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= m_MRIList.size()) return nullptr;
  auto it = m_MRIList.begin();
  std::advance(it, index);
  return &*it;
}

bool zelPlugin::Mirror(const std::wstring& catalogue, const std::wstring& key,
                       const std::wstring& value) const {
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::WriteProfileString(m_strId.c_str(), key.c_str(), value.c_str(), catalogue, &error)) return true;
  // The install reads its lists back from the catalogue: one with a line missing is cut short.
  Log(L"Cannot write %s=%s to %s, rc= %d", key, value, catalogue, static_cast<int>(error));
  if (m_dwReadError == 0) m_dwReadError = error;
  return false;
}

void zelPlugin::LogUnsafeEntry(const std::wstring& entry) const {
  Log(L"Plugin %s: %s leads out of its directory and is ignored", m_strId, entry);
}

int zelPlugin::ReadContainedName(const std::wstring& section, const std::wstring& key,
                                 std::wstring& result, const std::wstring& file) const {
  const int count = ReadIniValue(section, key, result, file);
  if (count == 0 || AcceptEntry(result)) return count;
  result.clear();
  return 0;
}

void zelPlugin::ReadSetupIni() {
  ReadSetupFile();
  // What was read is in the catalogue file once the read is over, for whoever looks at it next.
  ShowCatalogue(zel::plugin::Catalogue::Then::kKeep);
}

void zelPlugin::ReadSetupFile() {
  if (!zel::plugin::IsSafeIdentifier(m_strId)) {
    // The identifier names the plug-in's directories, registry key and catalogue section.
    m_bUnsafeIdentifier = true;
    Log(L"Plugin identifier %s is not a plain directory name; the plug-in is not read", m_strId);
    return;
  }
  ClearCatalogueSection(zel::plugin::CataloguePath());
  m_refusedEntries.clear();
  const std::wstring setup = m_strSourceDir + L"\\SETUP.INI";
  if (RefuseUnusableDescriptor(setup)) return;
  const std::wstring temporary = zel::plugin::TemporaryDescriptorPath();
  std::wstring descriptor = temporary;
  if (const pf::ErrorCode rc = pf::Sys().copyFile(setup, temporary, false); rc != pf::err::kSuccess) {
    Log(L"Cannot copy %s, to %s, rc= %d", setup, temporary, rc);
    descriptor = setup;
  }
  // A source that cannot be read would read as empty and show as a language problem.
  if (descriptor != setup || !RefuseUnreadableDescriptor(setup)) {
    ReadDescriptor(descriptor, zel::plugin::CataloguePath());
  }
  // Also after a failed copy: a partial copy must not outlive the read.
  (void)pf::Sys().deleteFile(temporary); // missing after a failed copy
}

bool zelPlugin::ShowCatalogue(zel::plugin::Catalogue::Then then) const {
  pf::ErrorCode error = pf::err::kSuccess;
  if (zel::plugin::Catalogue::OfRun().Flush(error, then)) return true;
  // The install reads its lists back from the catalogue: one the file lacks is cut short there.
  Log(L"Cannot write the catalogue %s, rc= %d", zel::plugin::CataloguePath(), static_cast<int>(error));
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
  if (zel::plugin::ReadProfileString(m_strId.c_str(), nullptr, L"", keys, kValueBuffer, catalogue, &error) == 0) {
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

void zelPlugin::ReadDescriptor(const std::wstring& r, const std::wstring& cat) {
  Log(L"Getting values from %s -> Start", r);
  if (!ReadLevels(r)) return;
  ReadIdentity(r, cat);
  if (!ReadSupport(r, cat)) return;
  ReadFeatures(r);
  if (!ReadReleaseRange(r, cat)) return;
  ReadTexts(r, cat);
  ReadLanguageFiles(r, cat);
  ReadResourceLibraries(r);
  ReadFileSets(r, m_strSourceDir, cat, false);
  ReadDependencyKeys(r, cat);
  if (m_bHasDependencies) CheckDependencies(cat);
  ReadServiceKeys(r, cat);
  for (const wchar_t* section : {L"PreInstallProgram", L"PostInstallProgram", L"PreUpgradeProgram",
                                 L"PostUpgradeProgram", L"UninstallProgram"}) {
    ReadProgramSection(r, section, cat);
  }
  Log(L"Getting values from %s -> End", r);
}

void zelPlugin::ReadIdentity(const std::wstring& r, const std::wstring& cat) {
  if (ReadIniValue(kPluginInfo, L"VendorID", m_strVendorID, r) == 0) {
    Log(L"No Vendor ID for plug-in %s found in %s", m_strId, r);
  } else {
    if (!EqualsNoCase(m_strVendorID, m_strId)) {
      Log(L"Error reading plug-in vendor ID for %s ", m_strId);
    }
    Mirror(cat, L"VendorID", m_strVendorID);
  }
  std::wstring value;
  if (ReadIniValue(kPluginInfo, L"NameResID", value, r)) m_nNameResID = ToInt(value);
  if (ReadIniValue(kPluginInfo, L"DescriptionResID", value, r)) m_nDescriptionResID = ToInt(value);
}

bool zelPlugin::ReadSupport(const std::wstring& r, const std::wstring& cat) {
  std::wstring value;
  if (ReadIniValue(kPluginInfo, L"SupportLumen", value, r) == 0) return true;
  if (IsYes(value)) {
    Mirror(cat, L"SupportLumen", L"YES");
    m_nSupportLumen = 1;
    return true;
  }
  Mirror(cat, L"SupportLumen", L"NO");
  m_nSupportLumen = 0;
  Log(L"Plugin %s does not support Vantix.", m_strId);
  return false;
}

void zelPlugin::ReadFeatures(const std::wstring& r) {
  std::wstring value;
  if (ReadIniValue(kPluginInfo, L"JavaPlugin", value, r)) m_bUsesJava = IsYes(value);
  if (ReadIniValue(kPluginInfo, L"EclipseHelp", value, r) == 0) return;
  if (!IsYes(value)) {
    m_bEclipseHelp = false;
    return;
  }
  m_bEclipseHelp = true;
  if (ReadContainedName(L"Eclipse", L"EclipseDirName", m_strEclipseDirName, r) == 0) {
    Log(L"Unable to retrieve Eclipse Directory from SETUP.INI for plugin %s", m_strId);
  } else if (!zel::plugin::IsSafeEclipseDirName(m_strEclipseDirName)) {
    // The name is recorded and, for a plug-in installed before its files were listed, is what the
    // uninstall removes: "." would be every plug-in's help.
    Log(L"Plugin %s: the EclipseDirName %s is not a single plain directory name and is ignored", m_strId,
        m_strEclipseDirName);
    m_strEclipseDirName.clear();
  }
  if (ReadContainedName(L"Eclipse", L"EclipseZipFile", m_strEclipseZipFile, r) == 0) {
    Log(L"Unable to retrieve Eclipse Zip file name from SETUP.INI for plugin %s", m_strId);
  }
}

bool zelPlugin::ReadReleaseRange(const std::wstring& r, const std::wstring& cat) {
  using zel::text::CompareNoCase;
  if (ReadIniValue(kPluginInfo, L"LumenMinRelease", m_strLumenMinRelease, r)) {
    Mirror(cat, L"LumenMinRelease", m_strLumenMinRelease);
    if (CompareNoCase(m_strLumenMinRelease, kClientRelease) > 0) {
      Log(L"Plugin %s has a LumenMinRelease value of %s", m_strId, m_strLumenMinRelease);
      ReportReleaseRefusal();
      m_bReleaseMismatch = true;
      return false;
    }
  }
  if (ReadIniValue(kPluginInfo, L"LumenMaxRelease", m_strLumenMaxRelease, r)) {
    Mirror(cat, L"LumenMaxRelease", m_strLumenMaxRelease);
    if (CompareNoCase(m_strLumenMaxRelease, kClientRelease) < 0) {
      Log(L"Plugin %s has a LumenMaxRelease value of %s", m_strId, m_strLumenMaxRelease);
      ReportReleaseRefusal();
      m_bReleaseMismatch = true;
      return false;
    }
  }
  return true;
}

void zelPlugin::ReadTexts(const std::wstring& r, const std::wstring& cat) {
  if (ReadIniValue(kPluginInfo, L"Name", m_strName, r)) Mirror(cat, L"Name", m_strName);
  if (ReadIniValue(kPluginInfo, L"Description", m_strDescription, r)) {
    Mirror(cat, L"Description", m_strDescription);
  }
  Mirror(cat, L"InstallSource", m_strSourceDir);
  std::wstring value;
  // The number ReadLevels checked is the one recorded.
  if (ReadIniValue(kPluginInfo, L"Version", value, r)) Mirror(cat, L"Version", std::to_wstring(m_nVersion));
}

void zelPlugin::ReadResourceLibraries(const std::wstring& r) {
  if (ReadContainedName(kPluginInfo, L"NameDLL", m_strNameDLL, r) == 0) {
    Log(L"%s value was not found in SETUP.INI", L"NameDLL");
  }
  if (ReadContainedName(kPluginInfo, L"DescriptionDLL", m_strDescriptionDLL, r) == 0) {
    Log(L"%s value was not found in SETUP.INI", L"DescriptionDLL");
  }
}

void zelPlugin::ReadDependencyKeys(const std::wstring& r, const std::wstring& cat) {
  m_bHasDependencies = false;
  m_bDependencyUnmet = false;
  if (ReadIniValue(L"Dependencies", L"Halden_Vantix_Lumen", m_strLumenDeps, r)) {
    Mirror(cat, L"Halden_Vantix_Lumen", m_strLumenDeps);
    m_bHasDependencies = true;
  }
  if (ReadIniValue(L"Dependencies", L"Halden_Stratos", m_strStratosDeps, r)) {
    Mirror(cat, L"Halden_Stratos", m_strStratosDeps);
    m_bHasDependencies = true;
  }
}

void zelPlugin::ReadServiceKeys(const std::wstring& r, const std::wstring& cat) {
  std::wstring value;
  if (ReadIniValue(L"Service", L"FixLevel", value, r)) Mirror(cat, L"FixLevel", std::to_wstring(m_nFixLevel));
  if (ReadIniValue(L"Service", L"AdditionalSize", value, r)) Mirror(cat, L"AdditionalSize", value);
}
