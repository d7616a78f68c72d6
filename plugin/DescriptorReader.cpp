/*
 * Fills the fields of the plug-in `p_` from its SETUP.INI and mirrors what it reads into the
 * catalogue. Read() first refuses an unsafe identifier or an unusable file, then reads a temporary
 * copy (or, if the copy fails, the source), and deletes that copy afterwards. ReadDescriptor runs
 * the parts in a fixed order. It stops after bad version or fix levels, a "not supported" answer
 * or an excluded release range, so the parts after it leave their fields as they were.
 */
#include "plugin/DescriptorReader.h"

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/PluginFiles.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"

namespace zel::plugin {

namespace pf = zel::platform;
using zel::text::EqualsNoCase;
using zel::text::ToInt;

namespace {

constexpr const wchar_t* kPluginInfo = L"Plugin Info";

bool IsYes(const std::wstring& value) { return EqualsNoCase(value, L"YES"); }

} // namespace

void DescriptorReader::Read() {
  // This check comes before anything is cleared or written, because the identifier names the
  // catalogue section that is cleared next.
  if (!IsSafeIdentifier(p_.m_strId)) {
    // The identifier names the plug-in's directories, registry key and catalogue section.
    p_.m_bUnsafeIdentifier = true;
    p_.Log(L"Plugin identifier %s is not a plain directory name; the plug-in is not read", p_.m_strId);
    return;
  }
  p_.ClearCatalogueSection(CataloguePath());
  // Emptied so that refusals from an earlier read of this plug-in do not outlive it, including
  // those of sections the new file no longer has.
  p_.m_refusedEntries.clear();
  const std::wstring setup = p_.m_strSourceDir + L"\\SETUP.INI";
  // Only a directory or an oversized file stops the read here. A SETUP.INI that is not found goes
  // on and reads as empty.
  if (p_.RefuseUnusableDescriptor(setup)) return;
  const std::wstring temporary = TemporaryDescriptorPath();
  std::wstring descriptor = temporary;
  if (const pf::ErrorCode rc = pf::Sys().copyFile(setup, temporary, false); rc != pf::err::kSuccess) {
    p_.Log(L"Cannot copy %s, to %s, rc= %d", setup, temporary, rc);
    // After a failed copy the source itself is read.
    descriptor = setup;
  }
  // A source that cannot be read would read as empty and show as a language problem.
  if (descriptor != setup || !p_.RefuseUnreadableDescriptor(setup)) {
    ReadDescriptor(descriptor, CataloguePath());
  }
  // Also after a failed copy: a partial copy must not outlive the read.
  (void)pf::Sys().deleteFile(temporary); // missing after a failed copy
}

void DescriptorReader::ReadDescriptor(const std::wstring& r, const std::wstring& cat) {
  p_.Log(L"Getting values from %s -> Start", r);
  // A level that is not a whole number blocks the plug-in with both levels at 0, and nothing else
  // is read.
  if (!p_.ReadLevels(r)) return;
  ReadIdentity(r, cat);
  // A missing SupportLumen key counts as support. Only a value other than YES stops the read.
  if (!ReadSupport(r, cat)) return;
  ReadFeatures(r);
  if (!ReadReleaseRange(r, cat)) return;
  ReadTexts(r, cat);
  p_.ReadLanguageFiles(r, cat);
  ReadResourceLibraries(r);
  p_.ReadFileSets(r, p_.m_strSourceDir, cat, false);
  ReadDependencyKeys(r, cat);
  // Runs only when ReadDependencyKeys found at least one dependency key. That function resets both
  // flags first, so a re-read without keys does not keep an old verdict.
  if (p_.m_bHasDependencies) p_.CheckDependencies(cat);
  ReadServiceKeys(r, cat);
  for (const wchar_t* section : {L"PreInstallProgram", L"PostInstallProgram", L"PreUpgradeProgram",
                                 L"PostUpgradeProgram", L"UninstallProgram"}) {
    p_.ReadProgramSection(r, section, cat);
  }
  p_.Log(L"Getting values from %s -> End", r);
}

void DescriptorReader::ReadIdentity(const std::wstring& r, const std::wstring& cat) {
  if (p_.ReadIniValue(kPluginInfo, L"VendorID", p_.m_strVendorID, r) == 0) {
    p_.Log(L"No Vendor ID for plug-in %s found in %s", p_.m_strId, r);
  } else {
    // A mismatch is only logged. The vendor ID is still mirrored and the read goes on.
    if (!EqualsNoCase(p_.m_strVendorID, p_.m_strId)) {
      p_.Log(L"Error reading plug-in vendor ID for %s ", p_.m_strId);
    }
    p_.Mirror(cat, L"VendorID", p_.m_strVendorID);
  }
  std::wstring value;
  // `value` is reused. A key that is missing leaves the earlier resource ID untouched.
  if (p_.ReadIniValue(kPluginInfo, L"NameResID", value, r)) p_.m_nNameResID = ToInt(value);
  if (p_.ReadIniValue(kPluginInfo, L"DescriptionResID", value, r)) p_.m_nDescriptionResID = ToInt(value);
}

bool DescriptorReader::ReadSupport(const std::wstring& r, const std::wstring& cat) {
  std::wstring value;
  if (p_.ReadIniValue(kPluginInfo, L"SupportLumen", value, r) == 0) return true;
  // Matched without regard to case, so "yes" and "Yes" mean support, while "Y" or "1" do not.
  if (IsYes(value)) {
    p_.Mirror(cat, L"SupportLumen", L"YES");
    p_.m_nSupportLumen = 1;
    return true;
  }
  p_.Mirror(cat, L"SupportLumen", L"NO");
  p_.m_nSupportLumen = 0;
  p_.Log(L"Plugin %s does not support Vantix.", p_.m_strId);
  return false;
}

void DescriptorReader::ReadFeatures(const std::wstring& r) {
  std::wstring value;
  if (p_.ReadIniValue(kPluginInfo, L"JavaPlugin", value, r)) p_.m_bUsesJava = IsYes(value);
  // If the key is absent, m_bEclipseHelp keeps its earlier value. Any value other than YES turns
  // it off.
  if (p_.ReadIniValue(kPluginInfo, L"EclipseHelp", value, r) == 0) return;
  if (!IsYes(value)) {
    p_.m_bEclipseHelp = false;
    return;
  }
  p_.m_bEclipseHelp = true;
  if (p_.ReadContainedName(L"Eclipse", L"EclipseDirName", p_.m_strEclipseDirName, r) == 0) {
    p_.Log(L"Unable to retrieve Eclipse Directory from SETUP.INI for plugin %s", p_.m_strId);
  } else if (!IsSafeEclipseDirName(p_.m_strEclipseDirName)) {
    // The name is recorded and, for a plug-in installed before its files were listed, is what the
    // uninstall removes: "." would be every plug-in's help.
    p_.Log(L"Plugin %s: the EclipseDirName %s is not a single plain directory name and is ignored",
           p_.m_strId, p_.m_strEclipseDirName);
    // The cleared name makes InstallEclipseHelp refuse the help with kUnusableName instead of
    // installing under it.
    p_.m_strEclipseDirName.clear();
  }
  if (p_.ReadContainedName(L"Eclipse", L"EclipseZipFile", p_.m_strEclipseZipFile, r) == 0) {
    p_.Log(L"Unable to retrieve Eclipse Zip file name from SETUP.INI for plugin %s", p_.m_strId);
  }
}

bool DescriptorReader::ReadReleaseRange(const std::wstring& r, const std::wstring& cat) {
  using zel::text::CompareNoCase;
  if (p_.ReadIniValue(kPluginInfo, L"LumenMinRelease", p_.m_strLumenMinRelease, r)) {
    p_.Mirror(cat, L"LumenMinRelease", p_.m_strLumenMinRelease);
    // Equal values pass on both bounds. Only a minimum above the client's release, or a maximum
    // below it, refuses the plug-in.
    if (CompareNoCase(p_.m_strLumenMinRelease, zelPlugin::kClientRelease) > 0) {
      p_.Log(L"Plugin %s has a LumenMinRelease value of %s", p_.m_strId, p_.m_strLumenMinRelease);
      p_.ReportReleaseRefusal();
      p_.m_bReleaseMismatch = true;
      return false;
    }
  }
  // The maximum is read only after the minimum has passed. A refused minimum leaves
  // m_strLumenMaxRelease as it was.
  if (p_.ReadIniValue(kPluginInfo, L"LumenMaxRelease", p_.m_strLumenMaxRelease, r)) {
    p_.Mirror(cat, L"LumenMaxRelease", p_.m_strLumenMaxRelease);
    if (CompareNoCase(p_.m_strLumenMaxRelease, zelPlugin::kClientRelease) < 0) {
      p_.Log(L"Plugin %s has a LumenMaxRelease value of %s", p_.m_strId, p_.m_strLumenMaxRelease);
      p_.ReportReleaseRefusal();
      p_.m_bReleaseMismatch = true;
      return false;
    }
  }
  return true;
}

void DescriptorReader::ReadTexts(const std::wstring& r, const std::wstring& cat) {
  if (p_.ReadIniValue(kPluginInfo, L"Name", p_.m_strName, r)) p_.Mirror(cat, L"Name", p_.m_strName);
  if (p_.ReadIniValue(kPluginInfo, L"Description", p_.m_strDescription, r)) {
    p_.Mirror(cat, L"Description", p_.m_strDescription);
  }
  // Recorded whether or not Name or Description were present.
  p_.Mirror(cat, L"InstallSource", p_.m_strSourceDir);
  std::wstring value;
  // The number ReadLevels checked is the one recorded.
  if (p_.ReadIniValue(kPluginInfo, L"Version", value, r))
    p_.Mirror(cat, L"Version", std::to_wstring(p_.m_nVersion));
}

void DescriptorReader::ReadResourceLibraries(const std::wstring& r) {
  if (p_.ReadContainedName(kPluginInfo, L"NameDLL", p_.m_strNameDLL, r) == 0) {
    p_.Log(L"%s value was not found in SETUP.INI", L"NameDLL");
  }
  if (p_.ReadContainedName(kPluginInfo, L"DescriptionDLL", p_.m_strDescriptionDLL, r) == 0) {
    p_.Log(L"%s value was not found in SETUP.INI", L"DescriptionDLL");
  }
}

void DescriptorReader::ReadDependencyKeys(const std::wstring& r, const std::wstring& cat) {
  p_.m_bHasDependencies = false;
  p_.m_bDependencyUnmet = false;
  if (p_.ReadIniValue(L"Dependencies", L"Halden_Vantix_Lumen", p_.m_strLumenDeps, r)) {
    p_.Mirror(cat, L"Halden_Vantix_Lumen", p_.m_strLumenDeps);
    p_.m_bHasDependencies = true;
  }
  if (p_.ReadIniValue(L"Dependencies", L"Halden_Stratos", p_.m_strStratosDeps, r)) {
    p_.Mirror(cat, L"Halden_Stratos", p_.m_strStratosDeps);
    p_.m_bHasDependencies = true;
  }
}

void DescriptorReader::ReadServiceKeys(const std::wstring& r, const std::wstring& cat) {
  std::wstring value;
  if (p_.ReadIniValue(L"Service", L"FixLevel", value, r))
    p_.Mirror(cat, L"FixLevel", std::to_wstring(p_.m_nFixLevel));
  if (p_.ReadIniValue(L"Service", L"AdditionalSize", value, r)) p_.Mirror(cat, L"AdditionalSize", value);
}

} // namespace zel::plugin
