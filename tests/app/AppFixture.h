#pragma once
// A fresh machine root per test whose process command line is whatever the test says.
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/Backend.h"
#include "platform/Platform.h"
#include "platform/ProxyPlatform.h"
#include "tests/common/MachineRootFixture.h"

namespace app_test {

class CommandLinePlatform : public zel::platform::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  std::wstring commandLine() override { return line; }
  std::wstring line;
};

// Start-up may show message boxes: they are answered by the headless back end (the defaults of
// an empty response file) and recorded in Transcript(), whatever display the test runs under.
class AppTest : public zel::test::MachineRootTest {
protected:
  AppTest() {
    std::ofstream(root_ / "responses.txt").flush();
    zel::test::SetEnvironment("ZELINPLG_RESPONSES", (root_ / "responses.txt").string());
    zel::test::SetEnvironment("ZELINPLG_TRANSCRIPT", (root_ / "transcript.txt").string());
    zel::fw::detail::ResetBackendForTesting();
  }
  ~AppTest() override {
    zel::fw::detail::ResetBackendForTesting();
    zel::test::UnsetEnvironment("ZELINPLG_RESPONSES");
    zel::test::UnsetEnvironment("ZELINPLG_TRANSCRIPT");
  }

  std::string Transcript() const { return zel::test::ReadHostFile(root_ / "transcript.txt"); }

  CommandLinePlatform proxy_{Base()};
  zel::platform::PlatformOverride override_{proxy_};
};

} // namespace app_test
