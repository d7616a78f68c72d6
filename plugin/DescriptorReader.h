#pragma once
// Reading one plug-in's SETUP.INI: fills the descriptor fields of the zelPlugin it is given,
// decides whether the plug-in suits this client and mirrors what it read into the run's catalogue
// (plugin/Catalogue.h). zelPlugin::ReadSetupIni is its one user. The parts it calls on the
// plug-in (languages, file sets, dependencies, program sections, refused descriptors) never call
// back here.
//
//   zel::plugin::DescriptorReader(plugin).Read();
#include <string>

class zelPlugin;

namespace zel::plugin {

class DescriptorReader {
public:
  explicit DescriptorReader(zelPlugin& plugin) : p_(plugin) {}
  DescriptorReader(const DescriptorReader&) = delete;
  DescriptorReader& operator=(const DescriptorReader&) = delete;

  // Reads m_strSourceDir\SETUP.INI through a temporary copy SETUPTMP.INI in the install path,
  // after emptying the plug-in's catalogue section. An unsafe identifier, a refused or unreadable
  // SETUP.INI leave the plug-in blocked and unread.
  void Read();

private:
  // Everything after the copy of SETUP.INI: `r` is the file read, `cat` the catalogue.
  void ReadDescriptor(const std::wstring& r, const std::wstring& cat);
  void ReadIdentity(const std::wstring& r, const std::wstring& cat);
  // False when the plug-in says it does not support this client: the read stops.
  bool ReadSupport(const std::wstring& r, const std::wstring& cat);
  void ReadFeatures(const std::wstring& r);
  // False when the release range excludes this client: the read stops, the plug-in is blocked.
  bool ReadReleaseRange(const std::wstring& r, const std::wstring& cat);
  void ReadTexts(const std::wstring& r, const std::wstring& cat);
  void ReadResourceLibraries(const std::wstring& r);
  void ReadDependencyKeys(const std::wstring& r, const std::wstring& cat);
  void ReadServiceKeys(const std::wstring& r, const std::wstring& cat);

  zelPlugin& p_;
};

} // namespace zel::plugin
