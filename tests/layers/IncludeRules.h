#pragma once
// The layer table as code: which folder may include which, and where host and toolkit headers may
// appear. Each layer uses only the layers below it (app, wizard, operations, plugin, support,
// framework, platform); a back end (platform/posix, framework/qt, framework/headless) is reached
// only from its own layer, and host headers only from the back end that wraps them.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zel::layers {

// One #include line of a source file.
struct Include {
  std::string file; // the including file, relative to the source root ("plugin/Dependencies.cpp")
  std::size_t line = 0;
  std::string target; // as written between the quotes or angle brackets
  bool angled = false;
};

// Why `include` breaks the table, or nullopt when it keeps to it. A quoted include that names a
// file beside the includer is taken relative to the includer's folder.
std::optional<std::string> Violation(const Include& include);

// Every #include of the .h, .cpp and .inc files below `root` (build folders and hidden folders left
// out), in file order.
std::vector<Include> ScanIncludes(const std::filesystem::path& root);

} // namespace zel::layers
