// ShellProcess over a platform that records the process calls it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProxyPlatform.h"
#include "plugin/ShellProcess.h"

namespace pf = zel::platform;

namespace {

// Records each start, wait and close as a line in calls; processExitCode always reports 3 and is
// not recorded.
class ProcessCalls : public pf::ProxyPlatform {
public:
  ProcessCalls() : ProxyPlatform(static_cast<pf::Platform&>(*this)) {}
  pf::ErrorCode startResult = 0;
  std::vector<std::wstring> calls;

  pf::ErrorCode shellExecute(const std::wstring& file, const std::wstring& parameters,
                             const std::wstring& directory, pf::ProcessHandle& process) override {
    calls.push_back(L"start " + file + L"|" + parameters + L"|" + directory);
    // Only a start result of 0 hands back handle 77; any error leaves kInvalidProcess, which the
    // code must never wait on or close.
    process = startResult == 0 ? 77 : pf::kInvalidProcess;
    return startResult;
  }
  std::uint32_t waitForProcess(pf::ProcessHandle process, std::uint32_t milliseconds) override {
    calls.push_back(L"wait " + std::to_wstring(process) + L" " + std::to_wstring(milliseconds));
    // Reports the wait as satisfied at once, as if the process had already ended.
    return pf::kWaitObject0;
  }
  pf::ErrorCode processExitCode(pf::ProcessHandle, std::uint32_t& exitCode) override {
    exitCode = 3;
    return 0;
  }
  void closeProcess(pf::ProcessHandle process) override {
    calls.push_back(L"close " + std::to_wstring(process));
  }
};

using Calls = std::vector<std::wstring>;

TEST(ShellProcess, StartsOpensAndClosesTheHandleItKept) {
  struct Case {
    const char* name;
    bool wait;
    pf::ErrorCode startResult;
    Calls expected;
    bool exitKnown;
  };
  // StartAndWait waits on handle 77 with no time limit.
  const std::wstring wait = L"wait 77 " + std::to_wstring(pf::kInfinite);
  const Case cases[] = {
      {"start", false, 0, {L"start C:\\P\\a.exe|-x|", L"close 77"}, false},
      {"start and wait", true, 0, {L"start C:\\P\\a.exe|-x|", wait, L"close 77"}, true},
      // Nothing was started, so there is neither a wait nor a handle to close.
      {"missing program", true, pf::err::kFileNotFound, {L"start C:\\P\\a.exe|-x|"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessCalls platform;
    platform.startResult = c.startResult;
    pf::PlatformOverride use(platform);
    bool exitKnown = false;
    {
      ShellProcess process;
      if (c.wait) process.StartAndWait(L"C:\\P\\a.exe", L"-x");
      else process.Start(L"C:\\P\\a.exe", L"-x");
      EXPECT_EQ(process.GetResult(), c.startResult);
      std::uint32_t code = 0;
      // The exit code is known only after a wait: Start alone gives false although the platform
      // would answer 3.
      exitKnown = process.GetExitCode(code);
      if (exitKnown) {
        EXPECT_EQ(code, 3u);
      }
    }
    EXPECT_EQ(platform.calls, c.expected);
    EXPECT_EQ(exitKnown, c.exitKnown);
  }
}

} // namespace
