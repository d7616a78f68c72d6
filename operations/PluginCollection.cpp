#include "operations/PluginCollection.h"

#include <stdexcept>
#include <string>

#include "plugin/zelPlugin.h"

PluginCollection::PluginCollection() = default;
PluginCollection::~PluginCollection() = default;

int PluginCollection::Add(std::unique_ptr<zelPlugin> plugin) {
  m_plugins.push_back(std::move(plugin));
  return static_cast<int>(m_plugins.size()) - 1;
}

zelPlugin* PluginCollection::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) {
    throw std::invalid_argument("plug-in index " + std::to_string(index) + " outside 0.." +
                                std::to_string(GetSize() - 1));
  }
  return m_plugins[static_cast<std::size_t>(index)].get();
}
