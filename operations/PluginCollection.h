#pragma once
// The plug-ins of one run, in the order they were found. The collection owns them: they live until
// it is destroyed and none is removed before that. The same identifier may appear twice (once per
// source tree); nothing here checks for duplicates.
#include <memory>
#include <vector>

class zelPlugin;

class PluginCollection {
public:
  PluginCollection();
  ~PluginCollection();
  PluginCollection(const PluginCollection&) = delete;
  PluginCollection& operator=(const PluginCollection&) = delete;

  int GetSize() const { return static_cast<int>(m_plugins.size()); }
  bool IsEmpty() const { return m_plugins.empty(); }
  // Appends and takes ownership; returns the new element's index.
  int Add(std::unique_ptr<zelPlugin> plugin);
  // The element at `index`; an index outside 0 .. size-1 is a programming error and throws
  // std::invalid_argument.
  zelPlugin* GetAt(int index) const;

private:
  std::vector<std::unique_ptr<zelPlugin>> m_plugins;
};
