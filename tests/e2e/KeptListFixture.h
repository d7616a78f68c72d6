#pragma once
// Sample machines whose whole state can be compared: the plug-ins a test publishes, the runs of the
// real program on them, and an image of every file below C: and every registry value.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "MachineFixture.h"

namespace e2e {

namespace fs = std::filesystem;

inline const std::string kPluginRoot =
    "HKLM\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_Components\\"
    "Halden Stratos\\Plugins";
inline const std::string kSharedDllsKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// One version of a plug-in as its vendor publishes it: SETUP.INI sections after [Plugin Info], and
// the files of its source (relative paths; a language's files below "MRI<n>/").
struct Version {
  int version = 1;
  std::string sections;
  std::vector<std::string> files;
};

// What can be compared between two machines: every file below C: with its bytes (the run's own
// files aside), and every registry key and value with its data (the times of an install aside).
struct Image {
  std::map<std::string, std::string> files;
  std::vector<std::string> registry;
  bool operator==(const Image&) const = default;
};

inline std::string Describe(const Image& a, const Image& b) {
  std::ostringstream out;
  for (const auto& [path, bytes] : a.files) {
    const auto other = b.files.find(path);
    if (other == b.files.end())
      out << "  only first:  " << path << "\n";
    else if (other->second != bytes)
      out << "  differs:     " << path << "\n";
  }
  for (const auto& [path, bytes] : b.files)
    if (a.files.count(path) == 0) out << "  only second: " << path << "\n";
  std::vector<std::string> onlyA, onlyB;
  std::set_difference(a.registry.begin(), a.registry.end(), b.registry.begin(), b.registry.end(),
                      std::back_inserter(onlyA));
  std::set_difference(b.registry.begin(), b.registry.end(), a.registry.begin(), a.registry.end(),
                      std::back_inserter(onlyB));
  for (const std::string& line : onlyA) out << "  only first:  " << line << "\n";
  for (const std::string& line : onlyB) out << "  only second: " << line << "\n";
  return out.str();
}

class KeptListTest : public MachineTest {
protected:
  void SetUp() override {
    MakeMachine(true);
    // The sample client has a second language, MRI2938, whose directory its own files would make.
    fs::create_directories(install_ / "MRI2938");
  }

  fs::path Source(const std::string& id) const {
    return root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / id;
  }
  fs::path System() const { return root_ / "drive_c" / "Windows" / "System32"; }

  // Replaces the plug-in's source with `v`; each file holds its name and the version.
  void Publish(const std::string& id, const Version& v) {
    fs::remove_all(Source(id));
    const std::string number = std::to_string(v.version);
    e2e::WriteFile(Source(id) / "SETUP.INI", "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id +
                                                 "\r\nSupportLumen=YES\r\nSize=10\r\nVersion=" + number +
                                                 "\r\n" + v.sections);
    e2e::WriteFile(Source(id) / "MRI2924" / "MRISETUP.INI",
                   "[MRI Info]\r\nVersion=" + number + "\r\nMRISize=0\r\n");
    for (const std::string& file : v.files) {
      const fs::path path = Source(id) / file;
      if (file.starts_with("MRI") && file.find('/') != std::string::npos)
        e2e::WriteFile(path.parent_path() / "MRISETUP.INI",
                       "[MRI Info]\r\nVersion=" + number + "\r\nMRISize=0\r\n");
      if (file.ends_with(".exe")) {
        fs::create_directories(path.parent_path());
        fs::copy_file(Bin("plugprog.exe"), path, fs::copy_options::overwrite_existing);
      } else if (file.ends_with(".reg")) {
        // A registry file names its values in its first line after the header: "k.reg:One,Two".
        continue;
      } else if (file.starts_with("common")) {
        // Plug-ins that share a file lay down the same bytes of it.
        e2e::WriteFile(path, file);
      } else {
        e2e::WriteFile(path, file + " of version " + number);
      }
    }
  }
  // A registry file of the source that sets `values` (each to its own name) below HKLM\Software\<key>.
  void PublishRegistry(const std::string& id, const std::string& file, const std::string& key,
                       const std::vector<std::string>& values) {
    std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\" + key + "]\r\n";
    for (const std::string& value : values) text += "\"" + value + "\"=\"" + value + "\"\r\n";
    e2e::WriteFile(Source(id) / file, text);
  }

  void Run(const std::vector<std::string>& args) {
    fs::remove(install_ / "instlog.txt");
    ASSERT_EQ(RunTool(args), 0) << Output();
  }
  void InstallSilently(const std::vector<std::string>& ids) {
    std::string lines = "[Plugins]\r\n";
    for (const std::string& id : ids) lines += id + "=YES\r\n";
    e2e::WriteFile(root_ / "drive_c" / "cfg" / "ZELSILENTPLG.INI", lines);
    Run({"/CALLER=WI", "/SILENT", "/SRCDIR=D:\\", "/ZELSILENTPLG=C:\\cfg"});
  }
  void Upgrade() { Run({"/CALLER=WI", "/MINORUPG", "/SRCDIR=D:\\"}); }
  void Repair() { Run({"/REPAIR", "/SRCDIR=D:\\"}); }
  void RemoveAll() { Run({"/REMOVEPROD"}); }

  bool Logged(const std::string& message) const {
    return Log().find("ZELINPLG: " + message + "\r\n") != std::string::npos;
  }
  std::string Installed(const std::string& id) { return Dword(kPluginRoot + "\\" + id, "Installed"); }

  Image Take() {
    Image image;
    const fs::path c = root_ / "drive_c";
    for (const auto& entry : fs::recursive_directory_iterator(c)) {
      const std::string path = fs::relative(entry.path(), c).generic_string();
      // The run's own files: its log, catalogue, report, list file and temporary files.
      static const char* const kRunFiles[] = {
          "Program Files/Vantix/instlog.txt", "Program Files/Vantix/Plugin.ini",
          "Program Files/Vantix/dependency.txt", "Program Files/Vantix/SETUPTMP.INI", "plugprog.log"};
      if (std::find(std::begin(kRunFiles), std::end(kRunFiles), path) != std::end(kRunFiles)) continue;
      if (path.starts_with("cfg") || path.starts_with("Windows/Temp")) continue;
      // The directory every plug-in's directory lies in stays until the last remove-all.
      if (path == "Program Files/Vantix/Plugins") continue;
      if (entry.is_directory()) {
        image.files[path + "/"] = "";
      } else {
        // The kept list's order follows the history of the plug-in; what it says is checked by the
        // removal that follows.
        image.files[path] = path.ends_with("PLUGIN.INI") ? "" : e2e::ReadFile(entry.path());
      }
    }
    for (const char* hive : {"HKLM", "HKCU"}) {
      EXPECT_EQ(RunBin("reg", {"query", hive, "/s"}), 0);
      std::istringstream dump(Output());
      std::string key;
      for (std::string line; std::getline(dump, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.starts_with("HKEY_")) {
          key = line;
          // Which number the list of one registry file has depends on the files imported before.
          if (const std::size_t at = key.find("\\Owned Registry\\"); at != std::string::npos)
            key = key.substr(0, at) + "\\Owned Registry\\#";
          // Keys the runs make and leave for every plug-in: the use counts, the plug-ins' root.
          static const char* const kRunKeys[] = {
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft",
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows",
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion",
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
              "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\Help",
              ("HKEY_LOCAL_MACHINE\\Software\\Norvik\\Vantix\\CurrentVersion\\Selectively_Installable_"
               "Components\\"
               "Halden Stratos\\Plugins")};
          if (std::find(std::begin(kRunKeys), std::end(kRunKeys), key) == std::end(kRunKeys))
            image.registry.push_back(key);
          continue;
        }
        if (line.find("InstallDate") != std::string::npos || line.find("InstallTime") != std::string::npos)
          continue;
        image.registry.push_back(key + " |" + line);
      }
    }
    std::sort(image.registry.begin(), image.registry.end());
    return image;
  }
};

} // namespace e2e
