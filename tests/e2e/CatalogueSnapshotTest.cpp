// The catalogue Plugin.ini as other programs see it: at every program the tool starts and at the
// end of each run of a silent install, a service update, an upgrade to a new version, a repair and
// two removals of the sample plug-ins (tests/e2e/catalogue/snapshots), byte for byte the copies
// in tests/e2e/catalogue/golden, which the tool made when every catalogue write reached the file
// at once.
#include <algorithm>
#include <set>
#include <string>

#include "MachineFixture.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(CatalogueSnapshotTest, EveryProgramAndEveryRunEndSeesTheCatalogueItAlwaysSaw) {
  const fs::path source = fs::path(ZEL_SOURCE_DIR) / "tests" / "e2e" / "catalogue";
  const fs::path out = fs::temp_directory_path() / ("e2e-" + std::to_string(::getpid()) + "-catalogue");
  ASSERT_EQ(e2e::RunProgram({(source / "snapshots").string(), ZEL_BIN_DIR, out.string()}, {},
                            (fs::temp_directory_path() / "catalogue-snapshots.out").string()),
            0)
      << e2e::ReadFile(fs::temp_directory_path() / "catalogue-snapshots.out");
  std::set<std::string> expected = Names(source / "golden");
  // Without a JDK the machine has no Java runtime, and no help archive is unpacked.
  if (!fs::exists(out / "machine" / "drive_c" / "Program Files" / "Vantix" / "JRE" / "bin" / "javaw.exe"))
    std::erase_if(expected, [](const std::string& name) { return name.find("-javaw") != std::string::npos; });
  const std::set<std::string> got = Names(out / "snap");
  EXPECT_EQ(got, expected);
  for (const std::string& name : expected) {
    if (got.count(name) == 0) continue;
    EXPECT_EQ(e2e::ReadFile(out / "snap" / name), e2e::ReadFile(source / "golden" / name)) << name;
  }
  if (!HasFailure()) fs::remove_all(out);
}

} // namespace
