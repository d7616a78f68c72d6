#pragma once
// A fresh machine root per test whose process command line is whatever the test says.
#include <string>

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

class AppTest : public zel::test::MachineRootTest {
protected:
  CommandLinePlatform proxy_{Posix()};
  zel::platform::PlatformOverride override_{proxy_};
};

} // namespace app_test
