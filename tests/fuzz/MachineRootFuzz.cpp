// Resolution of Windows names on a small machine root. Promises checked
// (platform/posix/MachineRoot.h, the machine-root rules of the design):
//  - a resolved host path never leaves the root: textually it is the root, a slash and names that
//    are neither "." nor "..", and what exists of it lies below the root once links are followed;
//  - the error is one of those the header lists (161 for a name that cannot be made absolute);
//  - the host path maps back to the Windows name that was resolved (case aside), and to a root
//    exactly when the result says it names one.
//
// Input: UTF-8 text, one Windows path.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/Errors.h"
#include "platform/Text.h"
#include "platform/posix/MachineRoot.h"
#include "tests/common/TestMachine.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
namespace err = zel::platform::err;
using zel::fuzz::Show;
using zel::platform::posix::MachineRoot;

// Two drives, a drive linked from dosdevices to a directory inside the root, and one share.
MachineRoot& Machine() {
  static zel::test::TempDir dir("zel-fuzz-root");
  static MachineRoot* root = [] {
    const fs::path r = dir.Path();
    for (const char* d : {"drive_c/Windows/System32", "drive_c/Program Files/Vantix/Sub", "drive_d/Data",
                          "inner_e/x", "dosdevices", "unc/Server1/Share1/dir"})
      fs::create_directories(r / d);
    for (const char* f : {"drive_c/Windows/System32/regedit.exe", "drive_c/Program Files/Vantix/a.txt",
                          "drive_c/file.txt", "unc/Server1/Share1/dir/f.txt"})
      std::ofstream(r / f) << "x";
    fs::create_directory_symlink("../inner_e", r / "dosdevices/e:");
    return new MachineRoot(dir.Path());
  }();
  return *root;
}

bool Below(const std::string& path, const std::string& root) {
  return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

// No "." or ".." among the names after the root.
bool PlainNames(std::string_view rest) {
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    if (name == "." || name == "..") return false;
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return true;
}

// Where the existing part of `path` really lies, links followed.
std::string RealExistingPart(fs::path path) {
  std::error_code ec;
  while (!path.empty() && !fs::exists(path, ec)) path = path.parent_path();
  return fs::canonical(path, ec).string();
}

void CheckConfined(const std::string& hostPath, const std::string& what) {
  const MachineRoot& machine = Machine();
  ZEL_FUZZ_CHECK(Below(hostPath, machine.HostRoot()), what + " outside the root: " + hostPath);
  ZEL_FUZZ_CHECK(PlainNames(std::string_view(hostPath).substr(machine.HostRoot().size() + 1)),
                 what + " steps with . or ..: " + hostPath);
  static const std::string realRoot = fs::canonical(machine.HostRoot()).string();
  const std::string real = RealExistingPart(hostPath);
  ZEL_FUZZ_CHECK(real == realRoot || Below(real, realRoot), what + " leads outside the root: " + real);
}

std::wstring WithoutTrailingSeparator(std::wstring s) {
  while (s.size() > 1 && s.back() == L'\\' && s[s.size() - 2] != L':' && s[s.size() - 2] != L'\\')
    s.pop_back();
  return s;
}

bool IsRootName(std::wstring_view windowsName) { return !windowsName.empty() && windowsName.back() == L'\\'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring path = zel::text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  const MachineRoot::Resolved r = Machine().Resolve(path);
  const std::string what = "Resolve(" + Show(path) + ")";
  const bool listed = r.error == err::kSuccess || r.error == err::kPathNotFound ||
                      r.error == err::kAccessDenied || r.error == err::kBadNetPath ||
                      r.error == err::kBadNetName || r.error == err::kInvalidName ||
                      r.error == err::kBadPathname;
  ZEL_FUZZ_CHECK(listed, what + " error " + std::to_string(r.error));
  if (r.error != err::kSuccess) return 0;

  CheckConfined(r.hostPath, what + " host path");
  CheckConfined(r.hostParent, what + " host parent");
  // The calls act there, not on the host path.
  ZEL_FUZZ_CHECK(r.place.dir && r.target.dir && !r.place.name.empty() && !r.target.name.empty(),
                 what + " holds no directory to act in");
  const std::wstring back = Machine().ToWindows(r.hostPath);
  ZEL_FUZZ_CHECK(
      zel::text::EqualsNoCase(WithoutTrailingSeparator(back), WithoutTrailingSeparator(r.fullPath)),
      what + " full path " + Show(r.fullPath) + " but the host path " + r.hostPath + " is " + Show(back));
  ZEL_FUZZ_CHECK(r.isRoot == IsRootName(back),
                 what + " names " + Show(back) + (r.isRoot ? "" : " not") + " a root");
  return 0;
}
