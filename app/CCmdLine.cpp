#include "app/CCmdLine.h"

#include <array>

#include "platform/CommandLine.h"
#include "platform/Platform.h"

namespace {

constexpr std::array<const wchar_t*, 14> kSwitches = {
    L"/INSTALL", L"/UPGRADE",  L"/CALLER",   L"/REPAIR", L"/SILENT",    L"/MAINT",        L"/REMOVEPROD",
    L"/REMOVE",  L"/MINORUPG", L"/MAJORUPG", L"/SRCDIR", L"/SHAREHOST", L"/DEPENDENCIES", L"/ZELSILENTPLG"};

} // namespace

CCmdLine::CCmdLine() : m_strCommandLine(zel::platform::Sys().commandLine()) {
  m_argv = zel::platform::CommandLineToArgv(m_strCommandLine);
  m_nArgs = static_cast<int>(m_argv.size());
  Log(L"Command line : %s", m_strCommandLine);
}

CCmdLine& CCmdLine::Parse() {
  m_switches.clear();
  for (int i = 1; i < m_nArgs; ++i) {
    std::wstring argument = zel::text::ToUpper(m_argv[static_cast<std::size_t>(i)]);
    std::wstring key = argument;
    std::wstring value;
    std::size_t equals = argument.find(L'=');
    if (equals != std::wstring::npos && equals >= 1) {
      key = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    if (IsKnownSwitch(key)) m_switches[key] = value; // the last occurrence wins
  }
  return *this;
}

bool CCmdLine::IsKnownSwitch(const std::wstring& token) {
  if (token.size() < 2 || token[0] != L'/') return false;
  for (const wchar_t* s : kSwitches)
    if (zel::text::EqualsNoCase(token, s)) return true;
  return false;
}

bool CCmdLine::IsSwitchPresent(const std::wstring& name) const {
  return m_switches.find(name) != m_switches.end();
}

std::wstring CCmdLine::GetSwitchValue(const std::wstring& name) const {
  auto it = m_switches.find(name);
  return it == m_switches.end() ? std::wstring() : it->second;
}
