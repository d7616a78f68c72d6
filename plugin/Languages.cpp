// Which of a plug-in's language directories this client can use.
#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/SafeNames.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace pf = zel::platform;

namespace {

// The language the client product was installed from; read again for every language examined.
std::wstring SourceInstallLanguage() {
  CinReg version(CinReg::kClientKey, pf::kKeyQueryValue, pf::kHkeyLocalMachine);
  return version.ReadString(L"SourceInstallMRI");
}

bool HasLanguageComponent(const std::wstring& dirName) {
  CinReg component(std::wstring(CinReg::kComponentsKey) + L"\\" + dirName, pf::kKeyRead,
                   pf::kHkeyLocalMachine);
  return component.GetStatus() == pf::err::kSuccess;
}

} // namespace

bool zelPlugin::DetectLanguages() {
  m_bLanguageProblem = true;
  pf::FileFinder finder;
  if (!finder.Probe(m_strSourceDir + L"\\MRI*")) {
    Log(L"No MRI subdirectory found in the %s directory", m_strSourceDir);
    return false;
  }
  bool found = false;
  do {
    if (ExamineLanguage(finder.FileName())) found = true;
  } while (finder.Next());
  return found;
}

bool zelPlugin::ExamineLanguage(const std::wstring& dirName) {
  // The name becomes part of install paths and of the comma list "MRIDirectory".
  if (!zel::plugin::IsSafeLanguageName(dirName)) {
    Log(L"Plugin %s: language directory %s is not a plain directory name and is ignored", m_strId, dirName);
    return false;
  }
  if (!zel::text::EqualsNoCase(dirName, SourceInstallLanguage()) && !HasLanguageComponent(dirName)) {
    Log(L"MRI %s available on plug-in but not installed on PC", dirName);
    return false;
  }
  const std::wstring mriSetup = m_strSourceDir + L"\\" + dirName + L"\\MRISETUP.INI";
  std::wstring value;
  ReadIniValue(L"MRI Info", L"Version", value, mriSetup);
  const std::int32_t version = zel::text::ToInt(value);
  if (version != m_nVersion) {
    Log(L"Plugin %s MRISETUP.INI version in %s does not match with the SETUP.INI value", m_strId, dirName);
    return false;
  }
  // A language without "MRISize" declares no space of its own: 0 + 512.
  std::uint32_t declared = 0;
  if (ReadIniValue(L"MRI Info", L"MRISize", value, mriSetup)) {
    declared = static_cast<std::uint32_t>(zel::text::ToInt(value));
  }
  const auto size = static_cast<std::int32_t>(declared + kSizeAllowance);
  m_MRIList.emplace_back(dirName, version, size);
  return true;
}
