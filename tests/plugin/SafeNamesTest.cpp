// The checks that keep vendor-chosen names inside the directories they are meant for, as read and
// as the ANSI catalogue gives them back.
#include <gtest/gtest.h>

#include "platform/ProxyPlatform.h"
#include "platform/Text.h"
#include "plugin/PluginId.h"
#include "plugin/SafeNames.h"

namespace {

namespace pf = zel::platform;
using zel::plugin::EntryCheck;
using zel::plugin::IsContainedRelativePath;
using zel::plugin::IsListableValue;
using zel::plugin::IsPlainDirectoryName;
using zel::plugin::IsSectionName;

std::string Utf8(std::wstring_view s) { return zel::text::ToUtf8(std::wstring(s)); }

// The machine's ANSI code page, as the test chooses it; nothing else is asked of the platform.
class CodePagePlatform : public pf::ProxyPlatform {
public:
  explicit CodePagePlatform(std::uint32_t codePage) : ProxyPlatform(pf::Sys()), codePage_(codePage) {}
  std::uint32_t ansiCodePage() override { return codePage_; }

private:
  std::uint32_t codePage_;
};

TEST(SafeNamesTest, PlainDirectoryNames) {
  for (const wchar_t* name : {L"NORVIK.SAMPLE", L"a", L"MRI2924", L"vendor-tool_2", L".hidden", L"two words",
                              L"caf\u00e9", L"a..b"}) {
    EXPECT_TRUE(IsPlainDirectoryName(name)) << Utf8(name);
  }
  for (const wchar_t* name : {L"",
                              L".",
                              L"..",
                              L"...",
                              L". .",
                              L" ",
                              L"a\\b",
                              L"a/b",
                              L"\\a",
                              L"C:",
                              L"C:a",
                              L"a:stream",
                              L"\\\\server\\share",
                              L"a*",
                              L"a?",
                              L"a<",
                              L"a>",
                              L"a|b",
                              L"a\"b",
                              L"a\tb",
                              L"name.",
                              L"name ",
                              L"..\\x"}) {
    EXPECT_FALSE(IsPlainDirectoryName(name)) << Utf8(name);
  }
}

TEST(SafeNamesTest, ContainedRelativePaths) {
  for (const wchar_t* path : {L"a.dll", L"sub\\a.dll", L"sub/a.dll", L"a..b.dll", L".\\a.dll",
                              L"sub\\.\\a.dll", L"..a", L"a..", L"*.dll"}) {
    EXPECT_TRUE(IsContainedRelativePath(path)) << Utf8(path);
  }
  for (const wchar_t* path : {L"", L"..", L"..\\a.dll", L"../a.dll", L"sub\\..\\..\\a.dll", L"sub\\..",
                              L"...\\a.dll", L".. \\a.dll", L". .\\a.dll", L"\\a.dll", L"/a.dll",
                              L"\\\\server\\share\\a.dll", L"C:\\a.dll", L"C:a.dll", L"a.dll:stream"}) {
    EXPECT_FALSE(IsContainedRelativePath(path)) << Utf8(path);
  }
}

TEST(SafeNamesTest, SectionNamesThatReadBackAsThemselves) {
  for (const wchar_t* name : {L"NORVIK.NOTES", L"a[b", L"a=b", L"two words", L"caf\u00e9"}) {
    EXPECT_TRUE(IsSectionName(name)) << Utf8(name);
  }
  // "]" ends the name, "[" at the start and ";" are read otherwise, blanks at the ends are trimmed,
  // a line break starts a new line.
  for (const wchar_t* name : {L"", L"NORVIK.NOTES]x", L"]", L"[x", L"a;b", L";a", L" a", L"a ", L"a\tb",
                              L"a\rb", L"a\nb", L"a\x01"}) {
    EXPECT_FALSE(IsSectionName(name)) << Utf8(name);
  }
}

TEST(SafeNamesTest, ListableValuesAreNoPatternsAndReadBackUnchanged) {
  for (const wchar_t* value :
       {L"a.dll", L"sub\\a.dll", L"it's.dll", L"'a.dll", L"a'", L"a b.dll", L"[a];b=c.dll"}) {
    EXPECT_TRUE(IsListableValue(value)) << Utf8(value);
  }
  for (const wchar_t* value : {L"*.dll", L"a?.dll", L"a<b", L"a>b", L"a|b", L"a\"b", L"a\x01.dll", L"a\tb",
                               L"a\x1f", L" a.dll", L"a.dll ", L"'a.dll'", L"\"a.dll\""}) {
    EXPECT_FALSE(IsListableValue(value)) << Utf8(value);
  }
}

TEST(SafeNamesTest, FileEntriesAreJudgedAsTheCatalogueGivesThemBack) {
  struct Case {
    std::uint32_t codePage;
    const wchar_t* entry;
    EntryCheck expected;
  };
  const Case cases[] = {
      {1252, L"a.dll", EntryCheck::kSafe},
      {1252, L"help\\caf\u00e9.htm", EntryCheck::kSafe},
      {1252, L"..\\a.dll", EntryCheck::kLeadsOut},
      {1252, L"*.dll", EntryCheck::kUnusable},
      {1252, L"sub\\a?.dll", EntryCheck::kUnusable},
      {1252, L"a.dll ", EntryCheck::kUnusable},
      {1252, L"'..'", EntryCheck::kUnusable},              // the catalogue would give back ".."
      {1252, L"\u4e00.dll", EntryCheck::kUnusable},        // no byte in 1252: comes back as "?.dll"
      {1252, L"..\u00a5..\u00a5x.dll", EntryCheck::kSafe}, // 1252 holds the yen sign
      {932, L"\u4e00.dll", EntryCheck::kSafe},
      {932, L"..\u00a5..\u00a5Windows\u00a5System32\u00a5x", EntryCheck::kLeadsOut}, // "\" in 932
      {932, L"sub\u00a5a.dll", EntryCheck::kUnusable}, // stays inside, but reads back otherwise
      {932, L"a\u203e.dll", EntryCheck::kUnusable},    // the overline comes back as "~"
      {932, L"caf\u00e9.dll", EntryCheck::kUnusable},  // no byte in 932
  };
  for (const Case& c : cases) {
    CodePagePlatform platform(c.codePage);
    pf::PlatformOverride use(platform);
    EXPECT_EQ(zel::plugin::CheckFileEntry(c.entry), c.expected) << c.codePage << " " << Utf8(c.entry);
  }
}

TEST(SafeNamesTest, IdentifiersAndLanguageNamesMustSurviveTheCodePage) {
  struct Case {
    std::uint32_t codePage;
    const wchar_t* name;
    bool identifier;
    bool language;
  };
  const Case cases[] = {
      {1252, L"NORVIK.NOTES", true, true},
      {1252, L"NORVIK.NOTES]x", false, true}, // a section name ends at "]"
      {1252, L" NORVIK.NOTES", false, true},  // the reader trims the blank
      {1252, L"NORVIK;NOTES", false, true},
      {1252, L"MRI29,31", true, false}, // the catalogue lists languages with commas
      {1252, L"NORVIK.\u00a5", true, true},
      {932, L"NORVIK.\u00a5", false, false}, // comes back as "NORVIK.\"
      {932, L"NORVIK.\u4e00", true, true},
      {1252, L"NORVIK.\u4e00", false, false},
      {1252, L"..", false, false},
  };
  for (const Case& c : cases) {
    CodePagePlatform platform(c.codePage);
    pf::PlatformOverride use(platform);
    EXPECT_EQ(zel::plugin::IsSafeIdentifier(c.name), c.identifier) << c.codePage << " " << Utf8(c.name);
    // A PluginId is made of exactly the identifiers the check accepts, and keeps the text as given.
    const std::optional<zel::plugin::PluginId> id = zel::plugin::PluginId::Make(c.name);
    EXPECT_EQ(id.has_value(), c.identifier) << c.codePage << " " << Utf8(c.name);
    if (id) {
      EXPECT_EQ(id->Text(), c.name);
    }
    EXPECT_EQ(zel::plugin::IsSafeLanguageName(c.name), c.language) << c.codePage << " " << Utf8(c.name);
  }
}

} // namespace
