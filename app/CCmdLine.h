#pragma once
// The tool's command line: the process command line split with the Windows rules, and the table of
// recognised switches with their values. Start-up builds one, asks it for the switches in a fixed
// order, and destroys it.
#include <map>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "support/Clogger.h"

class CCmdLine : public Clogger {
public:
  // Takes the process command line, splits it and logs "Command line : %s".
  CCmdLine();

  // Empties the table and fills it from the arguments after the program path; returns *this.
  CCmdLine& Parse();

  // True for a token of at least two characters that starts with "/" and is one of the 14
  // switches, without regard to case.
  static bool IsKnownSwitch(const std::wstring& token);
  bool IsSwitchPresent(const std::wstring& name) const;
  // The stored value, empty when the switch is absent or has no value.
  std::wstring GetSwitchValue(const std::wstring& name) const;
  // Number of recognised switches.
  int GetCount() const { return static_cast<int>(m_switches.size()); }

private:
  std::map<std::wstring, std::wstring, zel::text::NoCaseLess> m_switches;
  std::wstring m_strCommandLine;
  int m_nArgs = 0;
  std::vector<std::wstring> m_argv;
};
