#include "plugin/PluginId.h"

#include "plugin/SafeNames.h"

namespace zel::plugin {

std::optional<PluginId> PluginId::Make(std::wstring_view text) {
  if (!IsSafeIdentifier(text)) return std::nullopt;
  return PluginId(std::wstring(text));
}

} // namespace zel::plugin
