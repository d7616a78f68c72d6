// Program sections of SETUP.INI: which of the plug-in's programs there are to run.
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;

namespace {

constexpr std::uint32_t kSectionBuffer = 260;

} // namespace

void zelPlugin::ReadProgramSection(const std::wstring& descriptor, const std::wstring& section,
                                   const std::wstring& catalogue) {
  wchar_t buffer[kSectionBuffer] = {};
  pf::ErrorCode error = pf::err::kSuccess;
  if (pf::Sys().getProfileSection(section.c_str(), buffer, kSectionBuffer, descriptor, &error) == 0) {
    // A section that is there but cannot be read would leave its program unrun without a word.
    if (error != pf::err::kSuccess && error != pf::err::kFileNotFound && error != pf::err::kPathNotFound) {
      Log(L"Cannot read section %s in %s, rc= %d", section, descriptor, static_cast<int>(error));
      if (m_dwReadError == 0) m_dwReadError = error;
    }
    return;
  }
  std::wstring program;
  if (ReadIniValue(section, L"Program", program, descriptor) == 0) {
    Log(L"The program section %s in %s does not have a required Program value.", section, descriptor);
    return;
  }
  // The program is run from a directory of the plug-in; it may not lead out of it.
  if (!AcceptEntry(program)) return;
  Mirror(catalogue, section, L"Y");
  MarkProgramSection(section, descriptor);
}

void zelPlugin::MarkProgramSection(const std::wstring& section, const std::wstring& descriptor) {
  using zel::text::EqualsNoCase;
  if (EqualsNoCase(section, L"PreInstallProgram")) {
    m_bPreInstallProgram = true;
    Log(L"Preinstall program found in %s", descriptor);
  } else if (EqualsNoCase(section, L"PostInstallProgram")) {
    m_bPostInstallProgram = true;
    Log(L"PostInstall program found in %s", descriptor);
  } else if (EqualsNoCase(section, L"PreUpgradeProgram")) {
    m_bPreUpgradeProgram = true;
    Log(L"Pre-Upgrade program found in %s", descriptor);
  } else if (EqualsNoCase(section, L"PostUpgradeProgram")) {
    m_bPostUpgradeProgram = true;
    Log(L"Post-Upgrade program found in %s", descriptor);
  } else if (EqualsNoCase(section, L"UninstallProgram")) {
    m_bUninstallProgram = true;
    Log(L"Uninstall program found in %s", descriptor);
  }
}
