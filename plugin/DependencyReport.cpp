// dependency.txt: the report of the plug-ins that cannot be installed, and the lines of each kind.
#include <memory>

#include "framework/ResourceStrings.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/PluginFiles.h"
#include "plugin/zelPlugin.h"
#include "support/AppendFile.h"

namespace pf = zel::platform;
using zel::fw::resources::LoadString;

namespace {

constexpr std::uint32_t kReportHeading = 4036;
constexpr std::uint32_t kReleaseRefusal = 4020;
constexpr std::uint32_t kDependencyHeading = 4028;
constexpr std::uint32_t kLanguageRefusal = 4035;
constexpr std::uint32_t kMissingPartsLeadIn = 4037;

// Every "%s" of `text` replaced by `value`, as plain text.
std::wstring ReplaceAll(std::wstring text, const std::wstring& pattern, const std::wstring& value) {
  for (std::size_t at = text.find(pattern); at != std::wstring::npos;
       at = text.find(pattern, at + value.size())) {
    text.replace(at, pattern.size(), value);
  }
  return text;
}

bool WriteBytes(pf::OpenFile& file, const std::vector<std::uint8_t>& bytes) {
  return bytes.empty() || file.Write(bytes.data(), bytes.size()) == pf::err::kSuccess;
}

} // namespace

bool zelPlugin::WriteDependencyLine(std::wstring& text) const {
  text += L"\r\n";
  const std::wstring path = zel::plugin::DependencyReportPath();
  std::unique_ptr<pf::OpenFile> file;
  bool created = false;
  if (zel::support::OpenForAppend(path, file, created) != pf::err::kSuccess) return false;
  if (created) {
    // A new report starts with the byte-order mark and an empty line.
    std::vector<std::uint8_t> start = {0xFF, 0xFE};
    const std::vector<std::uint8_t> lineEnd = zel::text::ToUtf16Le(L"\r\n");
    start.insert(start.end(), lineEnd.begin(), lineEnd.end());
    WriteBytes(*file, start);
  }
  WriteBytes(*file, zel::text::ToUtf16Le(text));
  return true;
}

void zelPlugin::ReportMissingPart(const std::wstring& displayText) {
  if (!m_bDependencyUnmet) {
    std::wstring heading = LoadString(kReportHeading) + LoadString(kDependencyHeading);
    if (!WriteDependencyLine(heading)) Log(L"Unable to write to dependency.txt file");
    std::wstring plugin = L"\t" + m_strId;
    WriteDependencyLine(plugin);
    std::wstring leadIn = LoadString(kMissingPartsLeadIn);
    WriteDependencyLine(leadIn);
  }
  std::wstring part = L"\t" + displayText;
  WriteDependencyLine(part);
  m_bDependencyUnmet = true;
}

void zelPlugin::ReportReleaseRefusal() const {
  std::wstring line = LoadString(kReportHeading) + ReplaceAll(LoadString(kReleaseRefusal), L"%s", m_strId);
  WriteDependencyLine(line);
}

void zelPlugin::ReportLanguageRefusal() const {
  std::wstring heading = LoadString(kReportHeading) + LoadString(kLanguageRefusal);
  WriteDependencyLine(heading);
  std::wstring plugin = L"\t" + m_strId;
  WriteDependencyLine(plugin);
}
