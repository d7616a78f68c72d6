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

// The English texts of the descriptor refusals, for a resource library of a client that predates
// them: an entry without its reason would tell the user nothing.
struct FallbackText {
  std::uint32_t id;
  const wchar_t* text;
};
constexpr FallbackText kDescriptorRefusals[] = {
    {zelPlugin::kDescriptorIsDirectory, L"the plug-in %s cannot be read: its SETUP.INI is a directory."},
    {zelPlugin::kDescriptorUnreadable,
     L"the plug-in %s cannot be read: its SETUP.INI cannot be opened (it is not a regular file, "
     L"or access to it is denied)."},
    {zelPlugin::kDescriptorTooLarge, L"the plug-in %s cannot be read: its SETUP.INI is larger than 16 MB."},
    {zelPlugin::kDescriptorBadLevel,
     L"the plug-in %s cannot be read: its SETUP.INI gives a Version or FixLevel that is not a whole number "
     L"from 0 to 2147483647."},
    {zelPlugin::kDependenciesUnchecked,
     L"the plug-in %s cannot be installed now: the registry could not be read to check what it depends on "
     L"(instlog.txt has the error)."},
};

std::wstring LoadRefusalText(std::uint32_t id) {
  std::wstring text = LoadString(id);
  if (!text.empty()) return text;
  for (const FallbackText& fallback : kDescriptorRefusals) {
    if (fallback.id == id) return fallback.text;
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

std::wstring zelPlugin::ReportedId() const {
  // The identifier is the vendor's directory name: it must not break the report's lines.
  return zel::text::OneLine(m_strId);
}

void zelPlugin::ReportMissingPart(const std::wstring& displayText) {
  if (!m_bDependencyUnmet) {
    std::wstring heading = LoadString(kReportHeading) + LoadString(kDependencyHeading);
    if (!WriteDependencyLine(heading)) Log(L"Unable to write to dependency.txt file");
    std::wstring plugin = L"\t" + ReportedId();
    WriteDependencyLine(plugin);
    std::wstring leadIn = LoadString(kMissingPartsLeadIn);
    WriteDependencyLine(leadIn);
  }
  std::wstring part = L"\t" + displayText;
  WriteDependencyLine(part);
  m_bDependencyUnmet = true;
}

void zelPlugin::ReportReleaseRefusal() const {
  std::wstring line =
      LoadString(kReportHeading) + zel::fw::resources::LoadStringWithName(kReleaseRefusal, ReportedId());
  WriteDependencyLine(line);
}

void zelPlugin::ReportDescriptorRefusal(std::uint32_t textId) const {
  std::wstring line =
      LoadString(kReportHeading) + zel::text::ReplaceAll(LoadRefusalText(textId), L"%s", ReportedId());
  WriteDependencyLine(line);
}

void zelPlugin::ReportLanguageRefusal() const {
  std::wstring heading = LoadString(kReportHeading) + LoadString(kLanguageRefusal);
  WriteDependencyLine(heading);
  std::wstring plugin = L"\t" + ReportedId();
  WriteDependencyLine(plugin);
}
