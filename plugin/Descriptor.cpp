// The plug-in object itself: its construction, whether it may be offered, its languages, and the
// read of its SETUP.INI (plugin/DescriptorReader.h does the reading).
#include <iterator>

#include "plugin/DescriptorReader.h"
#include "plugin/zelPlugin.h"

zelPlugin::zelPlugin(const std::wstring& id, const std::wstring& sourceDir)
    : Clogger(kZelinplgComponent), m_strId(id), m_strSourceDir(sourceDir) {}

void zelPlugin::ReadSetupIni() {
  zel::plugin::DescriptorReader(*this).Read();
  // What was read is in the catalogue file once the read is over, for whoever looks at it next.
  ShowCatalogue(zel::plugin::Catalogue::Then::kKeep);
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
