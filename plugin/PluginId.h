#pragma once
// A plug-in identifier known to be usable. The identifier names the plug-in's directories, its
// registry key and its catalogue section, so it must be one plain directory name, a section name
// that reads back as itself, and text the ANSI code page holds exactly (IsSafeIdentifier). It is
// checked once, as it is made; code that holds a PluginId needs no check of its own.
//   const std::optional<PluginId> id = PluginId::Make(name);
//   if (!id) { Log(L"... %s ...", name); return; }   // each caller logs its own refusal
//   zelPlugin plugin(id->Text(), directory);
#include <optional>
#include <string>
#include <string_view>

namespace zel::plugin {

class PluginId {
public:
  // The identifier `text`; nullopt when it is not a usable one.
  static std::optional<PluginId> Make(std::wstring_view text);

  const std::wstring& Text() const { return m_text; }

private:
  explicit PluginId(std::wstring text) : m_text(std::move(text)) {}

  std::wstring m_text;
};

} // namespace zel::plugin
