#pragma once
// A fresh machine root per test for the whole-run operations: an installed client (install path
// C:\Vantix, source language MRI2924, the console "Halden Stratos"), its resource library, the
// headless framework writing a transcript into the root, and helpers that publish plug-in
// directories on any drive or UNC share and read back the install log and the transcript.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/Backend.h"
#include "framework/Framework.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/Catalogue.h"
#include "support/Globals.h"
#include "tests/common/MachineRootFixture.h"
#include "tests/common/ResourceLibrary.h"

namespace operations_test {

namespace fs = std::filesystem;
namespace pf = zel::platform;
using zel::test::ReadHostFile;
using zel::test::WriteHostFile;

inline const std::wstring kInstallPath = L"C:\\Vantix";
inline const std::wstring kVantixKey = L"Software\\Norvik\\Vantix\\CurrentVersion";
inline const std::wstring kComponentsKey = kVantixKey + L"\\Selectively_Installable_Components";

// A SETUP.INI that reads without blocking the plug-in: it supports the client and has the
// client's language (see Publish).
inline std::string UsableSetup(const std::string& id, const std::string& extra = {}) {
  return "[Plugin Info]\r\nVendorID=" + id + "\r\nName=" + id + "\r\nSupportLumen=YES\r\nVersion=1\r\n" +
         extra;
}

class OperationsTest : public zel::test::MachineRootTest {
protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    SetEnv("ZELINPLG_RESPONSES", (root_ / "responses.txt").string());
    SetEnv("ZELINPLG_TRANSCRIPT", (root_ / "transcript.txt").string());
    std::ofstream(root_ / "responses.txt") << "";
    zel::fw::detail::ResetBackendForTesting();

    fs::create_directories(Host(kInstallPath));
    fs::create_directories(root_ / "drive_d");
    g_strInstallPath = kInstallPath;
    g_strLogFile = kInstallPath + L"\\instlog.txt";
    SetString(kVantixKey, L"SourceInstallMRI", L"MRI2924");
    CreateKey(kComponentsKey + L"\\Halden Stratos");
    LoadResources();
    // Each test is a run of its own on a machine of its own.
    zel::plugin::Catalogue::OfRun().Forget();
  }

  void TearDown() override {
    zel::plugin::Catalogue::OfRun().Forget();
    if (library_) zel::fw::resources::FreeLibrary(library_);
    zel::fw::resources::SetCurrent(0);
    zel::fw::detail::ResetBackendForTesting();
    for (const auto& [name, old] : savedEnv_) {
      if (old.has_value)
        zel::test::SetEnvironment(name, old.value);
      else
        zel::test::UnsetEnvironment(name);
    }
  }

  // --- machine ---
  // A plug-in directory `dir` with `setupIni` as its SETUP.INI and a language directory MRI2924
  // of version 1 (the client's own language).
  void Publish(const std::wstring& dir, const std::string& setupIni) {
    WriteBytes(dir + L"\\SETUP.INI", setupIni);
    WriteBytes(dir + L"\\MRI2924\\MRISETUP.INI", "[MRI Info]\r\nVersion=1\r\n");
  }
  // A usable plug-in named like the last component of `dir`.
  void PublishUsable(const std::wstring& dir) {
    Publish(dir, UsableSetup(zel::text::ToUtf8(dir.substr(dir.rfind(L'\\') + 1))));
  }

  // `names` in the order a search of `pattern` returns them (the file system's order, which the
  // scan keeps); names the search does not return are left out.
  std::vector<std::wstring> InSearchOrder(const std::wstring& pattern,
                                          const std::vector<std::wstring>& names) {
    std::vector<std::wstring> ordered;
    std::unique_ptr<pf::FileSearch> search;
    pf::FindData data;
    if (Base().findFirst(pattern, search, data) != 0) return ordered;
    do {
      for (const std::wstring& name : names) {
        if (name == data.fileName) ordered.push_back(name);
      }
    } while (search->Next(data) == 0);
    return ordered;
  }

  // --- results ---
  std::string LogText() const { return ReadHostFile(Host(kInstallPath + L"\\instlog.txt")); }
  // The log's messages without time stamp and component ("MM/DD/YYYY, hh:mm:ss ZELINPLG: ").
  std::vector<std::string> LogMessages() const {
    std::vector<std::string> lines;
    const std::string log = LogText();
    const std::string marker = "ZELINPLG: ";
    std::size_t start = 0;
    while (start < log.size()) {
      std::size_t end = log.find("\r\n", start);
      if (end == std::string::npos) end = log.size();
      const std::string line = log.substr(start, end - start);
      const std::size_t at = line.find(marker);
      lines.push_back(at == std::string::npos ? line : line.substr(at + marker.size()));
      start = end + 2;
    }
    return lines;
  }
  void ClearLog() { fs::remove(Host(kInstallPath + L"\\instlog.txt")); }
  std::string Transcript() const { return ReadHostFile(root_ / "transcript.txt"); }
  // The transcript's record lines (those starting in the first column) that start with `head`.
  std::vector<std::string> Records(const std::string& head) const {
    std::vector<std::string> out;
    std::string text = Transcript(), line;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      line = text.substr(start, end - start);
      if (line.rfind(head, 0) == 0) out.push_back(line);
      start = end + 1;
    }
    return out;
  }

private:
  void LoadResources() {
    const std::wstring dll = kInstallPath + L"\\MRI2924\\ZELINRES.DLL";
    library_ = zel::test::InstallResourceLibrary(Host(dll), dll);
    ASSERT_NE(library_, 0u);
  }

  struct Saved {
    bool has_value = false;
    std::string value;
  };
  void SetEnv(const std::string& name, const std::string& value) {
    if (!savedEnv_.count(name)) {
      const char* old = std::getenv(name.c_str());
      savedEnv_[name] = old ? Saved{true, old} : Saved{};
    }
    zel::test::SetEnvironment(name, value);
  }

  std::uintptr_t library_ = 0;
  std::map<std::string, Saved> savedEnv_;
};

} // namespace operations_test
