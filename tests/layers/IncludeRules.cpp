#include "tests/layers/IncludeRules.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace zel::layers {
namespace {

// A part of the tree that the table speaks about, found by the longest prefix of a path.
struct Unit {
  const char* prefix;              // "platform/posix/"
  std::vector<std::string> mayUse; // the units (by prefix) or single files it may include besides its own
};

// Every part of the product; tests may use each of them.
const std::vector<std::string> kProduct = {
    "app/",       "wizard/",         "operations/",         "plugin/",         "support/",
    "framework/", "framework/qt/",   "framework/headless/", "framework/none/", "framework/win32/",
    "platform/",  "platform/posix/", "platform/win32/",     "client/",         "regfile/",
    "tools/reg/", "tools/regedit/",  "tools/net/",          "resources/"};

std::vector<std::string> Plus(std::vector<std::string> list, const std::string& more) {
  list.push_back(more);
  return list;
}

// Units, most specific first. A back end (platform/posix, platform/win32, framework/qt,
// framework/headless, framework/none) is a unit of its own, so "platform/" does not open it.
const std::vector<Unit>& Units() {
  static const std::vector<Unit> units = {
      {"platform/posix/", {"platform/"}},
      {"platform/win32/", {"platform/"}},
      {"platform/", {}},
      {"framework/qt/", {"framework/", "platform/"}},
      {"framework/headless/", {"framework/", "platform/"}},
      {"framework/none/", {"framework/", "platform/"}},
      {"framework/win32/", {"framework/", "platform/"}},
      // The framework core includes no back end: it reaches them through the interface they implement.
      {"framework/", {"platform/"}},
      {"support/", {"framework/", "platform/"}},
      // Of the framework the plug-in model needs the resource strings alone; of the registry tools
      // the reader of registry files, to see a file as REGEDIT will.
      {"plugin/",
       {"support/", "framework/ResourceStrings.h", "regfile/RegFileParser.h", "regfile/RegRoots.h",
        "platform/"}},
      {"operations/", {"plugin/", "support/", "framework/", "platform/"}},
      {"wizard/", {"operations/", "plugin/", "support/", "framework/", "platform/"}},
      {"app/", {"wizard/", "operations/", "plugin/", "support/", "framework/", "platform/"}},
      // The sign-on library shows its dialog through the framework of the program that loads it.
      {"client/", {"framework/Framework.h", "platform/"}},
      {"regfile/", {"platform/"}},
      {"tools/reg/", {"regfile/", "platform/"}},
      {"tools/regedit/", {"regfile/", "platform/"}},
      // The machine builder's account helper in net writes the POSIX machine root's accounts.
      {"tools/net/", {"platform/", "platform/posix/NetworkStore.h", "platform/posix/PosixPlatform.h"}},
      {"resources/", {"framework/", "platform/"}},
      {"tests/common/", kProduct},
      {"tests/", Plus(kProduct, "tests/common/")},
  };
  return units;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

const Unit* UnitOf(const std::string& path) {
  for (const Unit& unit : Units())
    if (StartsWith(path, unit.prefix)) return &unit;
  return nullptr;
}

// The includer's own folder: its unit's, and for tests its own test folder.
std::string OwnFolder(const std::string& file, const Unit& unit) {
  std::string own = unit.prefix;
  if (own == "tests/") own = file.substr(0, file.find('/', own.size()) + 1);
  return own;
}

bool IsQt(const std::string& header) {
  return header.size() > 1 && header[0] == 'Q' && header.find('.') == std::string::npos;
}
bool IsTestLibrary(const std::string& header) {
  return StartsWith(header, "gtest/") || StartsWith(header, "gmock/") || StartsWith(header, "benchmark/");
}
// A C, POSIX or Windows header (<unistd.h>, <sys/stat.h>, <iconv.h>, <windows.h>, ...); the C++
// library has no ".h". Only the platform back ends include them.
bool IsHostHeader(const std::string& header) {
  return header.size() > 2 && header.compare(header.size() - 2, 2, ".h") == 0;
}

std::optional<std::string> AngledViolation(const Include& include) {
  const std::string& h = include.target;
  const bool test = StartsWith(include.file, "tests/");
  if (IsTestLibrary(h)) {
    if (test) return std::nullopt;
    return "test library <" + h + "> outside tests/";
  }
  if (IsQt(h)) {
    if (StartsWith(include.file, "framework/qt/") || StartsWith(include.file, "tests/framework/"))
      return std::nullopt;
    return "toolkit header <" + h + "> outside framework/qt/";
  }
  // The Win32 back end's toolkit is the Windows API and its common controls.
  if (StartsWith(include.file, "framework/win32/") && IsHostHeader(h)) return std::nullopt;
  if (h == "sqlite3.h") {
    // Tests of the registry store and of the registry tools damage registry.db on purpose.
    if (StartsWith(include.file, "platform/posix/") || StartsWith(include.file, "tests/platform/") ||
        StartsWith(include.file, "tests/tools/"))
      return std::nullopt;
    return "host header <" + h + "> outside platform/posix/";
  }
  if (IsHostHeader(h) && !test && !StartsWith(include.file, "platform/posix/") &&
      !StartsWith(include.file, "platform/win32/"))
    return "host header <" + h + "> outside the platform back ends";
  return std::nullopt;
}

} // namespace

std::optional<std::string> Violation(const Include& include) {
  if (include.angled) return AngledViolation(include);
  const Unit* unit = UnitOf(include.file);
  if (!unit) return "file outside every layer of the table";
  std::string target = include.target;
  const std::string folder = include.file.substr(0, include.file.rfind('/') + 1);
  if (target.find('/') == std::string::npos) target = folder + target; // "MachineFixture.h"
  const Unit* targetUnit = UnitOf(target);
  if (targetUnit == unit && StartsWith(target, OwnFolder(include.file, *unit))) return std::nullopt;
  for (const std::string& allowed : unit->mayUse)
    if (allowed == target || (targetUnit && allowed == targetUnit->prefix)) return std::nullopt;
  return std::string(unit->prefix) + " may not include \"" + include.target + "\"";
}

std::vector<Include> ScanIncludes(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  std::vector<std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.front() == '.' || StartsWith(name, "build"))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".inc"))
      files.push_back(fs::relative(it->path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  std::vector<Include> includes;
  for (const std::string& file : files) {
    std::ifstream in(root / file);
    std::string text;
    for (std::size_t line = 1; std::getline(in, text); ++line) {
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) includes.push_back({file, line, m[2], m[1] == "<"});
    }
  }
  return includes;
}

} // namespace zel::layers
