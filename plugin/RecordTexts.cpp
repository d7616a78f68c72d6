// The texts of the registry record that are not the descriptor's own: the plug-in's name and
// description in the client's language, from the plug-in's name library, and the install date and
// time.
#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

#include "framework/ResourceStrings.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"
#include "support/Globals.h"

namespace pf = zel::platform;
namespace res = zel::fw::resources;

namespace {

constexpr std::uint32_t kQueryAccess = 1;
constexpr std::size_t kTimeBuffer = 128;

} // namespace

std::wstring zelPlugin::ClientLanguage() {
  std::wstring language =
      CinReg(pf::kHkeyCurrentUser, kQueryAccess, L"NLS").ReadString(L"National Language Version");
  if (language.empty()) {
    language =
        CinReg(CinReg::kClientKey, kQueryAccess, pf::kHkeyLocalMachine).ReadString(L"SourceInstallMRI");
  }
  return language;
}

std::wstring zelPlugin::NameLibraryPath() const {
  std::wstring path = g_strInstallPath + L"\\";
  const std::wstring language = ClientLanguage();
  if (!language.empty()) {
    for (const zelPlugInMRI& mri : m_MRIList) {
      // The language directory as the plug-in's list has it: that name was checked when it was
      // found, the registry's spelling of it was not.
      if (zel::text::EqualsNoCase(language, mri.GetDirName())) {
        path += mri.GetDirName();
        break;
      }
    }
  }
  return path + L"\\" + m_strId + L"\\" + m_strNameDLL;
}

void zelPlugin::LoadTranslatedTexts() {
  const std::wstring path = NameLibraryPath();
  const std::uintptr_t library = res::LoadLibrary(path);
  if (library == 0) {
    // The module in force is the tool's own library: its strings of the same numbers are texts of
    // the tool, not of this plug-in.
    Log(L"Unable to load the name library %s of plugin %s; its untranslated name and description are "
        L"recorded",
        path, m_strId);
    m_strTranslatedName = m_strId;
    m_strTranslatedDescription = m_strDescription;
    return;
  }
  const std::uintptr_t previous = res::Current();
  res::SetCurrent(library);
  m_strTranslatedName = res::LoadString(static_cast<std::uint32_t>(m_nNameResID));
  if (m_strTranslatedName.empty()) m_strTranslatedName = m_strId;
  m_strTranslatedDescription = res::LoadString(static_cast<std::uint32_t>(m_nDescriptionResID));
  if (m_strTranslatedDescription.empty()) m_strTranslatedDescription = m_strDescription;
  res::SetCurrent(previous);
  res::FreeLibrary(library);
}

std::wstring zelPlugin::FormatRecordTime(const pf::LocalTime& time, const wchar_t* format) {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = time.hour;
  tm.tm_min = time.minute;
  tm.tm_sec = time.second;
  tm.tm_isdst = -1;
  // The tool sets no locale, but a GUI toolkit may set the user's one for the whole process: the
  // record keeps the "C" locale's forms (12/04/26, 13:41:07) whatever the process's locale is.
  std::wostringstream out;
  out.imbue(std::locale::classic());
  out << std::put_time(&tm, format);
  std::wstring text = out.str();
  if (text.size() >= kTimeBuffer) text.clear();
  return text;
}
