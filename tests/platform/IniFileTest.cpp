// The INI engine against the behaviour Windows shows for GetPrivateProfileStringW,
// GetPrivateProfileSectionW and WritePrivateProfileStringW, without any file system.
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tests/common/TestMachine.h"

namespace zel::platform {
namespace {

using namespace std::string_literals;

// The code page that Ansi and Apply use by default; the encoding tests pass 1251 to show that the
// page changes how bytes outside ASCII read.
constexpr std::uint32_t kCp1252 = 1252;

// Gives raw bytes to Parse. Parse still decides the encoding from the bytes themselves, as the
// tests that start with a two-byte mark show.
IniFile Ansi(std::string_view bytes, std::uint32_t codePage = kCp1252) {
  return IniFile::Parse(bytes, codePage);
}

// Builds file bytes that Parse reads as UTF-16: the two-byte mark, then the text encoded
// little-endian. This lets expected serializations be written as wide strings.
std::string Utf16File(std::wstring_view text) {
  auto bytes = text::ToUtf16Le(text);
  return "\xFF\xFE"s + std::string(bytes.begin(), bytes.end());
}

// One call's outcome: the whole buffer (untouched cells hold '#'), the result and the last error.
struct Answer {
  std::wstring buffer;
  std::uint32_t result = 0;
  ErrorCode error = 0;
  // Compares only a prefix of the buffer; expected may hold embedded NULs because it is built with
  // the s suffix. A buffer shorter than expected never matches.
  bool Starts(const std::wstring& expected) const {
    return buffer.compare(0, expected.size(), expected) == 0;
  }
};

Answer Get(const IniFile& ini, const wchar_t* section, const wchar_t* key, const wchar_t* def,
           std::uint32_t size = 260) {
  Answer a;
  // At least one cell is allocated so that data() points at real storage, but the engine gets the
  // requested size. At size 0 the single '#' must therefore stay untouched.
  a.buffer.assign(std::max<std::uint32_t>(size, 1), L'#');
  // GetString returns the count of characters written and reports its error through the
  // out-parameter; a.error starts at 0, so success leaves 0.
  a.result = ini.GetString(section, key, def, a.buffer.data(), size, a.error);
  return a;
}

Answer Section(const IniFile& ini, const wchar_t* section, std::uint32_t size = 260) {
  Answer a;
  a.buffer.assign(std::max<std::uint32_t>(size, 1), L'#');
  // GetSection follows the same buffer, size and error convention as GetString.
  a.result = ini.GetSection(section, a.buffer.data(), size, a.error);
  return a;
}

// -------------------------------------------------------------------------------------------------
// Lookups, truncation and enumeration on the classic test file, with CR LF and with CR alone.

struct StringCase {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* def;
  std::uint32_t size;
  std::wstring expected; // the start of the buffer, NULs included
  // Counts every character written except the last NUL. For a value, 'val1\0' gives 4; for the
  // list 'section1\0section2\0\0', 8+1+8+1 gives 18.
  std::uint32_t result;
  ErrorCode error;
};

class ClassicFile : public ::testing::TestWithParam<std::string> {};

TEST_P(ClassicFile, AnswersLikeWindows) {
  // The whole table runs once per line-break style, so a CR alone and an LF alone must each end a
  // line just as CR LF does.
  const std::string& br = GetParam();
  // name3 has no '=' and section2 has no lines, so section1 holds three keys and one keyless line.
  const IniFile ini = Ansi("[section1]" + br + "name1=val1" + br + "name2=\"val2\"" + br + "name3" + br +
                           "name4=a" + br + "[section2]" + br);
  // A truncated value comes back as size-1 characters plus a NUL with error 234, while a name list
  // keeps room for its double NUL. At size 16, 'section1' fits whole and the next name is cut to
  // 'secti', giving 14 characters, which is size-2. A null section lists section names whatever
  // the key; a null key lists key names and skips name3. Size 0 writes nothing.
  const std::vector<StringCase> cases = {
      {L"section1", L"name1", L"default", 260, L"val1\0"s, 4, 0},
      {L"section1", L"NaMe1", L"default", 260, L"val1\0"s, 4, 0},
      {L"section1", L"name2", L"default", 260, L"val2\0"s, 4, 0},
      {L"section1", L"name1", L"default", 5, L"val1\0"s, 4, 0},
      {L"section1", L"name1", L"default", 4, L"val\0"s, 3, 234},
      {L"section1", L"name4", L"default", 1, L"\0"s, 0, 234},
      {L"section1", L"name1", L"default", 0, L"#", 0, 234},
      {nullptr, L"name1", L"default", 260, L"section1\0section2\0\0"s, 18, 0},
      {nullptr, nullptr, L"default", 16, L"section1\0secti\0\0"s, 14, 234},
      {L"section1", nullptr, L"default", 260, L"name1\0name2\0name4\0\0"s, 18, 0},
      {L"section1", nullptr, L"default", 16, L"name1\0name2\0na\0\0"s, 14, 234},
      {L"section1", nullptr, L"default", 2, L"\0\0"s, 0, 234},
      {L"section1", nullptr, L"default", 1, L"\0"s, 0, 234},
      {L"", L"name1", L"default", 260, L"default\0"s, 7, 0},
      {L"section1", L"", L"default", 260, L"default\0"s, 7, 0},
      {L"notasection", L"name1", L"default", 260, L"default\0"s, 7, 0},
      {L"section1", L"", L"default  ", 260, L"default\0"s, 7, 0},
      {L"section1", L"notakey", L"  default  ", 260, L"  default\0"s, 9, 0},
      {L"section1", L"notakey", L"default\t \r\n  ", 260, L"default\t \r\n\0"s, 11, 0},
      {L"section1", L"notakey", L"default", 4, L"def\0"s, 3, 234},
      {L"", L"name1", nullptr, 260, L"\0"s, 0, 0},
      {L"section1", L"", nullptr, 260, L"\0"s, 0, 0},
      {L"section2", L"DoesntExist", L"", 260, L"\0"s, 0, 0},
      {L"section1", L"name3", L"default", 260, L"default\0"s, 7, 0}, // keyless line
      {L"notasection", nullptr, L"default", 260, L"\0\0"s, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.section ? text::ToUtf8(c.section) : "NULL") << " / "
                                    << (c.key ? text::ToUtf8(c.key) : "NULL") << " / " << c.size);
    // Defaults lose trailing spaces only: 'default\t \r\n  ' drops its last two spaces but keeps
    // the space before CR, giving 11 characters, and leading spaces stay. In this file, a null
    // default reads as empty. An empty section or key name, a missing section or a keyless line
    // falls back to the default with no error.
    Answer a = Get(ini, c.section, c.key, c.def, c.size);
    // On failure, prints the first 24 cells so that '#' shows where writing stopped.
    EXPECT_TRUE(a.Starts(c.expected)) << text::ToUtf8(a.buffer.substr(0, 24));
    EXPECT_EQ(c.result, a.result);
    EXPECT_EQ(c.error, a.error);
  }
}

INSTANTIATE_TEST_SUITE_P(LineBreaks, ClassicFile, ::testing::Values("\r\n", "\r", "\n"));

TEST(IniFileRead, KeyListingKeepsEmptyValuesAndSkipsKeylessLines) {
  const IniFile ini = Ansi("[s]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4");
  Answer keys = Get(ini, L"s", nullptr, L"x");
  EXPECT_TRUE(keys.Starts(L"name1\0name2\0name4\0\0"s));
  EXPECT_EQ(18u, keys.result);
  Answer empty = Get(ini, L"s", L"name2", L"default");
  // name2= yields an empty string and a result of 0 instead of the default, while name3 with no
  // '=' is left out of the key list.
  EXPECT_TRUE(empty.Starts(L"\0"s)) << "an empty value is a value, not a missing key";
  EXPECT_EQ(0u, empty.result);
}

TEST(IniFileRead, DuplicatesAreListedButOnlyTheFirstIsSearched) {
  const IniFile ini = Ansi("[a]\r\nk=1\r\nk=2\r\n[b]\r\n[A]\r\nk=3\r\nonly=4\r\n[]\r\nk=5\r\n");
  // Listing sections gives a, b, A and the empty name of '[]', 7 characters before the final NUL:
  // a header that differs only in case is still listed on its own.
  EXPECT_TRUE(Get(ini, nullptr, nullptr, nullptr).Starts(L"a\0b\0A\0\0\0"s));
  EXPECT_EQ(7u, Get(ini, nullptr, nullptr, nullptr).result);
  // Keys are listed once per line, so a duplicate key appears twice even though lookups stop at
  // the first.
  EXPECT_TRUE(Get(ini, L"a", nullptr, nullptr).Starts(L"k\0k\0\0"s));
  EXPECT_TRUE(Get(ini, L"a", L"k", L"d").Starts(L"1\0"s));
  // Lookup matches 'A' to the first header, [a], case-insensitively; [a] has no 'only', so the
  // default comes back although [A] holds it.
  EXPECT_TRUE(Get(ini, L"A", L"only", L"d").Starts(L"d\0"s));
  EXPECT_TRUE(Get(ini, L"", L"k", L"d").Starts(L"5\0"s));
  // The section name is trimmed of spaces before matching, so '  ' finds the empty-named section
  // '[]'.
  EXPECT_TRUE(Get(ini, L"  ", L"k", L"d").Starts(L"5\0"s));
}

// Section "SectionName", key "TestKey", default "default", as observed on Windows 10.
struct LineCase {
  std::string file;
  const wchar_t* section;
  const wchar_t* key;
  // Also gives the expected count: the loop checks that the result equals its length and that a
  // NUL follows.
  std::wstring expected;
};

TEST(IniFileRead, WindowsParsingVectors) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  // Header vectors: a line is a header when it starts with '[' after whitespace, even with no ']',
  // and the name ends at the first ']'. Text after it is ignored, so '[SectionName]TestKey=v'
  // defines no key. Tabs inside the brackets are trimmed. Keys before any header cannot be reached
  // under '' or ' '. A repeated header is never searched, even when only the second one has keys.
  // Three mark bytes before the first header hide that header but not a later one.
  const std::string head = "[SectionName]\r\n";
  // Value vectors: surrounding whitespace, including tab and vertical tab, is trimmed. One
  // matching pair of quotes is stripped only when the quotes open and close the trimmed value. ';'
  // and '#' inside a value are kept. A line starting with ';' after whitespace is a comment, but
  // '#' is not. The first '=' splits key from value. The key asked for is trimmed of spaces but
  // not tabs. Quotes around a key stay part of its name.
  const std::vector<LineCase> cases = {
      {head + "TestKey=  \"   TestValue   \"  ", L"SectionName", L"TestKey", L"   TestValue   "},
      {head + "TestKey=  '\"   v   \"'  ", L"SectionName", L"TestKey", L"\"   v   \""},
      {head + "TestKey=  \"   v   '  ", L"SectionName", L"TestKey", L"\"   v   '"},
      {head + "TestKey='v'", L"SectionName", L"TestKey", L"v"},
      {head + "TestKey=\"\"", L"SectionName", L"TestKey", L""},
      {head + "TestKey=\"", L"SectionName", L"TestKey", L"\""},
      {head + "TestKey=;nocomment", L"SectionName", L"TestKey", L";nocomment"},
      {head + "TestKey=a ; b # c", L"SectionName", L"TestKey", L"a ; b # c"},
      {head + "#TestKey=v", L"SectionName", L"#TestKey", L"v"},
      {head + "\t;TestKey=v", L"SectionName", L"TestKey", L"default"},
      {head + "\t;TestKey=v", L"SectionName", L";TestKey", L"default"},
      {head + "\t;TestKey=v", L"SectionName", L"\t;TestKey", L"default"},
      {head + "\tTestKey\t=\tTestValue\t", L"SectionName", L"TestKey", L"TestValue"},
      {head + " \v TestKey \v= TestValue", L"SectionName", L"TestKey", L"TestValue"},
      {head + "TestKey=v", L"SectionName", L"  TestKey  ", L"v"},
      {head + "TestKey=v", L"SectionName", L"TestKey\t", L"default"},
      {head + "TestKey=v", L"SectionName", L"TESTKEY", L"v"},
      {head + "TestKey=MiXeD", L"sectionname", L"testkey", L"MiXeD"},
      {head + "\"TestKey\"=v", L"SectionName", L"TestKey", L"default"},
      {head + "\"TestKey\"=v", L"SectionName", L"\"TestKey\"", L"v"},
      {head + "TestKey=a=b", L"SectionName", L"TestKey", L"a=b"},
      {"[SectionName]TestKey=v", L"SectionName", L"TestKey", L"default"},
      {"[SectionName   \r\nTestKey=v", L"SectionName", L"TestKey", L"v"},
      {"SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"default"},
      {" [SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"v"},
      {"[\tx\t]\r\nTestKey=v", L"x", L"TestKey", L"v"},
      {"[[sec]\r\nTestKey=v", L"[sec", L"TestKey", L"v"},
      {"TestKey=v\r\n[SectionName]", L"", L"TestKey", L"default"},
      {"TestKey=v\r\n[SectionName]", L" ", L"TestKey", L"default"},
      {"[sec]whoops]\r\nTestKey=v", L"sec", L"TestKey", L"v"},
      {"[sec]whoops]\r\nTestKey=v", L"sec]whoops", L"TestKey", L"default"},
      {head + "TestKey=v", L" SectionName ", L"TestKey", L"v"},
      {head + "TestKey=v", L"\tSectionName", L"TestKey", L"default"},
      {head + "[SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"default"},
      {head + "[Other]\r\n[SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"default"},
      {head + "TestKey=first\r\nTestKey=second", L"SectionName", L"TestKey", L"first"},
      {head + "=empty key", L"SectionName", L"", L"empty key"},
      {"[]\r\nTestKey=v", L"", L"TestKey", L"v"},
      {"\xEF\xBB\xBF[SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"default"},
      {"\xEF\xBB\xBF[First]\r\n[SectionName]\r\nTestKey=v", L"SectionName", L"TestKey", L"v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Every file is parsed afresh with 'default' as the default, so a key that is not found shows
    // up as that word.
    Answer a = Get(Ansi(c.file), c.section, c.key, L"default");
    EXPECT_TRUE(a.Starts(c.expected + L'\0')) << text::ToUtf8(a.buffer.substr(0, 24));
    EXPECT_EQ(c.expected.size(), a.result);
  }
}

// A null buffer with a nonzero size returns 0 and sets error 87 instead of writing anywhere.
TEST(IniFileRead, NullBufferIsAnInvalidParameter) {
  const IniFile ini = Ansi("[s]\r\nk=v\r\n");
  ErrorCode error = 0;
  EXPECT_EQ(0u, ini.GetString(L"s", L"k", nullptr, nullptr, 10, error));
  EXPECT_EQ(87u, error);
}

// Windows copies a value with a 16-bit length: 65536 characters come back as nothing and 65537 as
// one, without an error. Defaults and names are not affected.
TEST(IniFileRead, ValueLengthWrapsAt65536) {
  struct Case {
    std::size_t length;
    std::uint32_t expected;
  };
  // 100000 wraps to 100000-65536, which is 34464 characters.
  for (Case c : {Case{65534, 65534}, Case{65535, 65535}, Case{65536, 0}, Case{65537, 1},
                 Case{100000, 100000 - 65536}}) {
    SCOPED_TRACE(c.length);
    const IniFile ini = Ansi("[s]\r\nk=" + std::string(c.length, 'x') + "\r\n");
    // The buffer has two cells more than the value, so truncation never occurs and only the wrap
    // shortens the answer.
    Answer a = Get(ini, L"s", L"k", nullptr, static_cast<std::uint32_t>(c.length + 2));
    EXPECT_EQ(c.expected, a.result);
    EXPECT_EQ(0u, a.error);
    // Exactly the expected number of 'x' must be followed by a NUL.
    EXPECT_EQ(std::wstring(c.expected, L'x') + L'\0', a.buffer.substr(0, c.expected + 1));
  }
}

// -------------------------------------------------------------------------------------------------
// GetPrivateProfileSectionW

TEST(IniFileSection, WindowsVectors) {
  const IniFile ini = Ansi(
      "[section1]\r\nname1=val1\r\nname2=\r\nname3\r\nname4=val4\r\n[section2]\r\n[section3]\r\n=val5\r\n");
  struct Case {
    const wchar_t* section;
    std::uint32_t size;
    std::wstring expected;
    std::uint32_t result;
  };
  // Unlike the key list, section entries keep keyless lines and empty values. At 100 cells the
  // list holds 11+7+6+11 characters, 35 in all. At 24 cells the list is cut inside 'name3' to
  // leave room for the double NUL, giving 22, which is size-2. An empty section writes a single
  // NUL. The name ' SECTION3 ' matches once spaces are trimmed and case is ignored.
  const std::vector<Case> cases = {
      {L"section1", 100, L"name1=val1\0name2=\0name3\0name4=val4\0\0"s, 35},
      {L"section1", 24, L"name1=val1\0name2=\0name\0\0"s, 22},
      {L"section1", 2, L"\0\0"s, 0},
      {L"section2", 100, L"\0"s, 0},
      {L"section3", 100, L"=val5\0\0"s, 6},
      {L" SECTION3 ", 100, L"=val5\0\0"s, 6},
      {L"missing", 100, L"\0"s, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(text::ToUtf8(c.section));
    Answer a = Section(ini, c.section, c.size);
    EXPECT_TRUE(a.Starts(c.expected)) << text::ToUtf8(a.buffer.substr(0, 40));
    EXPECT_EQ(c.result, a.result);
  }
}

TEST(IniFileSection, EntriesAreTrimmedQuotesKeptCommentsOmitted) {
  const IniFile ini = Ansi("[s]\r\n  key  =  \"v  1\"  \r\n;comment=x\r\n\r\n\t free text \t\r\n[t]\r\n");
  Answer a = Section(ini, L"s");
  // Spaces around '=' and at both ends go and quotes stay, giving 'key="v  1"' (10 characters).
  // Free text is trimmed to 'free text' (9), and the comment and blank lines are dropped, so
  // 10+1+9+1 gives 21.
  EXPECT_TRUE(a.Starts(L"key=\"v  1\"\0free text\0\0"s)) << text::ToUtf8(a.buffer.substr(0, 30));
  EXPECT_EQ(21u, a.result);
}

TEST(IniFileSection, NullSectionOrBufferIsAnInvalidParameter) {
  const IniFile ini = Ansi("[s]\r\nk=v\r\n");
  wchar_t buffer[8];
  ErrorCode error = 0;
  // A null section is an invalid parameter for a section read; for GetString it means listing the
  // sections.
  EXPECT_EQ(0u, ini.GetSection(nullptr, buffer, 8, error));
  EXPECT_EQ(87u, error);
  EXPECT_EQ(0u, ini.GetSection(L"s", nullptr, 8, error));
  EXPECT_EQ(87u, error);
}

// -------------------------------------------------------------------------------------------------
// WritePrivateProfileStringW

struct Call {
  // A null key deletes the whole section and a null value deletes the key, as the write vectors
  // show.
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
};

// Writes in call order on one parsed object, so each call sees the earlier edits; the change flag
// that Write returns is not checked here.
std::string Apply(std::string start, const std::vector<Call>& calls, std::uint32_t codePage = kCp1252) {
  IniFile ini = IniFile::Parse(start, codePage);
  for (const auto& c : calls) ini.Write(c.section, c.key, c.value);
  return ini.Serialize();
}

struct WriteCase {
  std::string start;
  std::vector<Call> calls;
  std::string expected;
};

// New sections are appended with CR LF, and new keys go after the last key line of their section
// in call order. Edits keep the existing spelling of section and key and replace only the value. A
// missing final line break gets CR LF. Written names lose spaces but keep tabs, values keep every
// space, and '[]' and '=v' are allowed.
TEST(IniFileWrite, WindowsVectors) {
  // The file that the fifth-from-last vector builds from nothing, so the deletion vectors start
  // from bytes the writer itself produces.
  const std::string app =
      "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"
      "[App3]\r\nkey5=string5\r\n";
  // Keys starting with ';' are written as comment lines, and new keys go after the last key line,
  // before trailing comments. Tracing z, ;y, a, ;b, ;c: ';y' follows z; a goes between z and ';y';
  // ';b' goes after a, ahead of ';y'; ';c' goes after a, ahead of ';b'. This gives z, a, ;c, ;b,
  // ;y. Deleting a ';' key leaves the comment line in place.
  const std::vector<WriteCase> cases = {
      {"", {{L"s", L"TestKey", L"TestValue"}}, "[s]\r\nTestKey=TestValue\r\n"},
      {"",
       {{L"s", L"z", L""}, {L"s", L"a", L""}, {L"s", L"y", L""}, {L"s", L"b", L""}},
       "[s]\r\nz=\r\na=\r\ny=\r\nb=\r\n"},
      {"[s]\r\nb=value\r\na=value\r\n",
       {{L"s", L"z", L""}, {L"s", L"b", L""}, {L"s", L"y", L""}, {L"s", L"a", L""}},
       "[s]\r\nb=\r\na=\r\nz=\r\ny=\r\n"},
      {"",
       {{L"s", L"z", L""}, {L"s", L";y", L""}, {L"s", L"a", L""}, {L"s", L";b", L""}, {L"s", L";c", L""}},
       "[s]\r\nz=\r\na=\r\n;c=\r\n;b=\r\n;y=\r\n"},
      {";comment0\r\n[s]\r\n;comment1\r\nb=value\r\n;comment2\r\na=value\r\n",
       {{L"s", L"z", L""}, {L"s", L";x", L""}, {L"s", L"y", L""}, {L"s", L"a", L""}, {L"s", L"b", L""}},
       ";comment0\r\n[s]\r\n;comment1\r\nb=\r\n;comment2\r\na=\r\nz=\r\ny=\r\n;x=\r\n"},
      {";comment0\r\n[s]\r\n;comment1\r\n[s2]\r\n;comment2\r\n",
       {{L"s", nullptr, L""}, {L"s2", nullptr, L""}},
       ";comment0\r\n;comment1\r\n;comment2\r\n"},
      {"[s]\r\nkey=v\r\n", {{L"s", L"key", nullptr}}, "[s]\r\n"},
      {"[s]\r\n;key=v\r\n", {{L"s", L";key", nullptr}}, "[s]\r\n;key=v\r\n"},
      {"[s]\r\nkey=v\r\n",
       {{L"s", L"missing", nullptr}, {L"t", L"key", nullptr}, {L"t", nullptr, nullptr}},
       "[s]\r\nkey=v\r\n"},
      {"[SectionName]\r\nTestKey=TestValue",
       {{L"SECTIONNAME", L"TESTKEY", L"V2"}},
       "[SectionName]\r\nTestKey=V2\r\n"},
      {"[s]\r\nTestKey=TestValue", {{L"s", L"New", L"v"}}, "[s]\r\nTestKey=TestValue\r\nNew=v\r\n"},
      {"[s]", {{L"s", L"k", L"v"}}, "[s]\r\nk=v\r\n"},
      {"[s]\r\nk=v", {{L"t", L"k", L"v"}}, "[s]\r\nk=v\r\n[t]\r\nk=v\r\n"},
      {"", {{L"s", L"k", L" value "}}, "[s]\r\nk= value \r\n"},
      {"", {{L" sec ", L"k", L"v"}}, "[sec]\r\nk=v\r\n"},
      {"", {{L"s", L" key ", L"v"}}, "[s]\r\nkey=v\r\n"},
      {"", {{L"\tsec\t", L"k", L"v"}}, "[\tsec\t]\r\nk=v\r\n"},
      {"", {{L"", L"", L"v"}}, "[]\r\n=v\r\n"},
      {"", {{L"s", L"k", L";x"}, {L"s", L"h", L"#x"}}, "[s]\r\nk=;x\r\nh=#x\r\n"},
      {"",
       {{L"App1", L"key1", L"string1"},
        {L"App1", L"key2", L"string2"},
        {L"App1", L"key3", L"string3"},
        {L"App2", L"key4", L"string4"},
        {L"App3", L"key5", L"string5"}},
       app},
      {app,
       {{L"App1", L"key2", nullptr}},
       "[App1]\r\nkey1=string1\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n"},
      {app,
       {{L"App1", L"key2", nullptr}, {L"App1", nullptr, L"x"}},
       "[App2]\r\nkey4=string4\r\n[App3]\r\nkey5=string5\r\n"},
      {app,
       {{L"App1", nullptr, L"x"}, {L"App2", nullptr, nullptr}, {L"App3", L"key5", nullptr}},
       "[App3]\r\n"},
      // Insertion point: after the last key line, before trailing blanks, text and comments.
      {"[s]\r\na=1\r\nfree\r\n\r\n;c\r\n\r\n[t]\r\n",
       {{L"s", L"b", L"2"}},
       "[s]\r\na=1\r\nb=2\r\nfree\r\n\r\n;c\r\n\r\n[t]\r\n"},
      {"[s]\r\n\r\n[t]\r\n", {{L"s", L"b", L"2"}}, "[s]\r\nb=2\r\n\r\n[t]\r\n"},
      // Only the first of duplicate sections and keys is edited.
      {"[s]\r\nk=1\r\n[S]\r\nk=2\r\n", {{L"S", L"K", L"x"}}, "[s]\r\nk=x\r\n[S]\r\nk=2\r\n"},
      {"[s]\r\nk=1\r\nk=2\r\n", {{L"s", L"k", nullptr}}, "[s]\r\nk=2\r\n"},
      {"[s]\r\nk=1\r\n[s]\r\nk=2\r\n", {{L"s", nullptr, nullptr}}, "[s]\r\nk=2\r\n"},
  };
  // A null key removes the header and its key lines but keeps comment lines inside the section,
  // even when a value is given. Deleting a missing key or section leaves the bytes as they were.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    EXPECT_EQ(c.expected, Apply(c.start, c.calls));
  }
}

TEST(IniFileWrite, UntouchedBytesStayAsTheyWere) {
  // The length 9 is given explicitly so that the embedded NULs stay part of the string instead of
  // ending the literal.
  const std::string start = std::string("\0\0junk\0\r\n", 9) +
                            "  ; note \n[Sec]  trailing\n  Key \t=  old  \n"
                            "odd\rline\n[Other]\r\nx=1";
  IniFile ini = Ansi(start);
  // Without edits, Serialize reproduces the input byte for byte, NULs, lone CRs and the missing
  // final break included.
  EXPECT_EQ(start, ini.Serialize());
  // Both names match case-insensitively, and '  Key \t=' matches once the key is trimmed.
  ini.Write(L"sec", L"key", L"new");
  // Only the key line is rewritten, as the trimmed original key, '=' and the new value, with its
  // own LF kept. The header with trailing text and the 'odd\rline' bytes stay.
  EXPECT_EQ(std::string("\0\0junk\0\r\n", 9) +
                "  ; note \n[Sec]  trailing\nKey=new\nodd\rline\n[Other]\r\nx=1",
            ini.Serialize());
}

TEST(IniFileWrite, ReportsWhetherAnythingChanged) {
  IniFile ini = Ansi("[s]\r\nk=v\r\n;c=1\r\n");
  // Write returns false for a missing section, a missing key, and a ';' name, which is a comment
  // line and not a key.
  EXPECT_FALSE(ini.Write(L"t", nullptr, nullptr));
  EXPECT_FALSE(ini.Write(L"s", L"missing", nullptr));
  EXPECT_FALSE(ini.Write(L"s", L";c", nullptr));
  EXPECT_TRUE(ini.Write(L"s", L"k", nullptr));
  EXPECT_TRUE(ini.Write(L"s", nullptr, nullptr));
}

TEST(IniFileWrite, WrittenValuesReadBack) {
  // Starts an empty file in the given code page without parsing any bytes.
  IniFile ini(kCp1252);
  ini.Write(L"s", L"", L"empty key");
  ini.Write(L"s", L"q", L"'quoted'");
  EXPECT_TRUE(Get(ini, L"s", L"", L"d").Starts(L"empty key\0"s));
  // The value is stored with its quotes, as Serialize shows, and reads back with the pair
  // stripped.
  EXPECT_TRUE(Get(ini, L"s", L"q", L"d").Starts(L"quoted\0"s));
  // A line break inside a value breaks the line; the model follows what the file now says.
  ini.Write(L"s", L"k", L"a\r\nb=c");
  EXPECT_TRUE(Get(ini, L"s", L"k", L"d").Starts(L"a\0"s));
  EXPECT_TRUE(Get(ini, L"s", L"b", L"d").Starts(L"c\0"s));
  // The value with a line break became two lines, so the serialized file shows k=a and b=c as
  // separate lines.
  EXPECT_EQ("[s]\r\n=empty key\r\nq='quoted'\r\nk=a\r\nb=c\r\n", ini.Serialize());
}

TEST(IniFileWrite, ExistingLineKeepsItsLineBreak) {
  EXPECT_EQ("[s]\nk=new\nx=1\n", Apply("[s]\nk=old\nx=1\n", {{L"s", L"k", L"new"}}));
  // The rewritten line reuses the break it had, LF or CR alone, and no CR LF is added.
  EXPECT_EQ("[s]\rk=new\r", Apply("[s]\rk=old\r", {{L"s", L"k", L"new"}}));
}

// Where the bytes first change, so that a writer puts only the rest: the end of the file for a
// key added to the last section or a new section, the edited line otherwise.
TEST(IniFileWrite, ChangedFromIsTheFirstChangedByte) {
  struct Case {
    std::string start;
    Call call;
    std::size_t changedFrom;
  };
  // The file is 20 bytes of four 5-byte lines, starting at offsets 0, 5, 10 and 15.
  const std::string file = "[a]\r\nk=1\r\n[b]\r\nk=2\r\n";
  // Adding n to [a] inserts at 10, just before [b]. Editing k under [b] starts at its line, 15.
  // Deleting [a]'s key starts at 5 and deleting [b] at 10. Writing the value already there changes
  // nothing. In '[a]\r\nk=1' a new key changes bytes from 8, where CR LF is appended.
  const std::vector<Case> cases = {
      {file, {L"b", L"n", L"3"}, file.size()},
      {file, {L"c", L"n", L"3"}, file.size()},
      {file, {L"a", L"n", L"3"}, 10},
      {file, {L"b", L"k", L"22"}, 15},
      {file, {L"a", L"k", nullptr}, 5},
      {file, {L"b", nullptr, nullptr}, 10},
      {file, {L"a", L"k", L"1"}, IniFile::kUnchanged},
      {"[a]\r\nk=1", {L"a", L"n", L"3"}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " " << text::ToUtf8(c.call.section));
    IniFile ini = Ansi(c.start);
    EXPECT_EQ(IniFile::kUnchanged, ini.ChangedFrom());
    ini.Write(c.call.section, c.call.key, c.call.value);
    EXPECT_EQ(c.changedFrom, ini.ChangedFrom());
    if (c.changedFrom != IniFile::kUnchanged) {
      // Bytes before the reported offset must be identical, so a writer can keep that prefix of
      // the file.
      EXPECT_EQ(c.start.substr(0, c.changedFrom), ini.Serialize().substr(0, c.changedFrom));
    }
    // MarkSaved clears the record of changes, so ChangedFrom reports kUnchanged again until the
    // next edit.
    ini.MarkSaved();
    EXPECT_EQ(IniFile::kUnchanged, ini.ChangedFrom());
  }
}

// After any run of edits the object answers as a fresh read of its bytes does: the indexes it keeps
// up to date follow what the file now says, duplicates, comments and broken lines included.
TEST(IniFileWrite, EditedFileAnswersLikeAFreshRead) {
  // Names chosen to reach edge cases: spaces, case-only differences, a '[' prefix, a ']' inside,
  // and the empty name.
  const std::vector<std::wstring> sections = {L"a", L"B", L"c", L"a ", L"[x", L"a]b", L""};
  // Key names cover case-only differences, ';' comment names, an '=' inside, a leading tab, the
  // empty name, and one with line breaks that injects a [c] header of its own.
  const std::vector<std::wstring> keys = {L"k", L"K", L"n", L";c", L"e=q", L"\tt", L"", L"m\r\n[c]\r\nz"};
  const std::vector<const wchar_t*> values = {L"1", L"\"2\"", L"", L"x\ry", L"x\n", nullptr};
  // A fixed seed makes every run take the same steps, so a failing step number can be reproduced.
  std::mt19937 random(7);
  // Many keys before the sections edited: an edit then moves the few key lines after it one by
  // one instead of visiting the whole index.
  std::string filler;
  // Builds 100 small sections of three keys each ahead of the sections under test.
  for (int n = 0; n < 100; ++n) filler += "[f" + std::to_string(n) + "]\r\nk=1\r\nn=2\r\nm=3\r\n";
  // Starts cover an empty file; keys before any header, duplicate keys, a comment and CR-only
  // breaks; a file of just the two-byte mark; and the long filler.
  for (const std::string& start :
       {std::string(), std::string("k=0\r\n[a]\r\nk=1\r\nk=2\r\n;c\r\n[A]\r\nn=3\r\n[c]\rk=4\r"),
        std::string("\xFF\xFE"), filler + "[a]\r\nk=1\r\n[B]\r\nn=3\r\n"}) {
    IniFile ini = Ansi(start);
    for (int step = 0; step < 400; ++step) {
      const std::wstring& section = sections[random() % sections.size()];
      const std::wstring& key = keys[random() % keys.size()];
      // One pick in 20 passes a null key and value, deleting the section; the rest set or delete a
      // key.
      const int pick = static_cast<int>(random() % 20);
      ini.Write(section, pick == 0 ? nullptr : key.c_str(),
                pick == 0 ? nullptr : values[random() % values.size()]);
      // The reference is a new parse of the current bytes, compared with the object that was
      // edited in place.
      const IniFile fresh = IniFile::Parse(ini.Serialize(), kCp1252);
      SCOPED_TRACE(testing::Message() << "step " << step);
      // Whole 4096-cell buffers are compared, so the '#' cells left after the answer must match
      // too.
      ASSERT_EQ(Get(fresh, nullptr, nullptr, nullptr, 4096).buffer,
                Get(ini, nullptr, nullptr, nullptr, 4096).buffer);
      for (const auto& s : sections) {
        ASSERT_EQ(Section(fresh, s.c_str(), 4096).buffer, Section(ini, s.c_str(), 4096).buffer);
        ASSERT_EQ(Get(fresh, s.c_str(), nullptr, nullptr, 4096).buffer,
                  Get(ini, s.c_str(), nullptr, nullptr, 4096).buffer);
        for (const auto& k : keys)
          ASSERT_EQ(Get(fresh, s.c_str(), k.c_str(), L"-").buffer,
                    Get(ini, s.c_str(), k.c_str(), L"-").buffer);
      }
    }
  }
}

// The engine keeps the file's bytes once and only offsets beside them: a large file costs a small
// multiple of its size, not a copy of every line in wide characters.
TEST(IniFileMemory, HoldsASmallMultipleOfTheFile) {
  struct Case {
    const char* shape;
    int sections;
    int keys;
  };
  for (const Case c : {Case{"one section", 1, 100000}, Case{"many sections", 5000, 20}}) {
    SCOPED_TRACE(c.shape);
    std::string bytes;
    for (int s = 0; s < c.sections; ++s) {
      bytes += "[Section" + std::to_string(s) + "]\r\n";
      for (int k = 0; k < c.keys; ++k)
        bytes += "File" + std::to_string(k) + "=x\\f" + std::to_string(k) + ".dll\r\n";
    }
    IniFile ini = Ansi(bytes);
    // The bound is two and a half times the file size, checked right after parsing.
    EXPECT_LT(ini.MemoryFootprint(), bytes.size() * 5 / 2) << bytes.size() << " bytes";
    const std::wstring last = L"Section" + std::to_wstring(c.sections - 1);
    // 'file7' matches File7 case-insensitively in the last section, so the lookup reaches the far
    // end of the file.
    EXPECT_TRUE(Get(ini, last.c_str(), L"file7", nullptr).Starts(L"x\\f7.dll\0"s));
    // Appending keys keeps the bound: the byte buffer grows by half its size at a time.
    const std::size_t size = bytes.size();
    for (int k = 0; k < 1000; ++k) ini.Write(last, (L"New" + std::to_wstring(k)).c_str(), L"v");
    // After 1000 appended keys the footprint must stay under three times the original size.
    EXPECT_LT(ini.MemoryFootprint(), size * 3);
  }
}

// -------------------------------------------------------------------------------------------------
// Encodings

TEST(IniFileEncoding, AnsiFilesUseTheGivenCodePage) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  const IniFile ini1252 = Ansi("[Gr\xF6\xDF"
                               "e]\r\nk=\x80 \xE4\r\n");
  // The section is asked for in different case, so the case-insensitive match also covers the
  // characters outside ASCII.
  EXPECT_TRUE(Get(ini1252, L"GR\u00D6\u00DFE", L"k", nullptr).Starts(L"\u20AC \u00E4\0"s));
  // The same kind of bytes under code page 1251 decode to other characters, so the code page
  // passed to Parse is the one used.
  const IniFile ini1251 = Ansi("[s]\r\nk=\xCF\xF0\xE8\r\n", 1251);
  EXPECT_TRUE(Get(ini1251, L"s", L"k", nullptr).Starts(L"\u041F\u0440\u0438\0"s));
  // UTF-8 without a mark is read as ANSI, as on Windows.
  const IniFile utf8 = Ansi("[s]\r\nk=\xC3\xA4\r\n");
  EXPECT_TRUE(Get(utf8, L"s", L"k", nullptr).Starts(L"\u00C3\u00A4\0"s));
}

TEST(IniFileEncoding, NewTextInAnsiFilesUsesTheCodePageWithQuestionMarks) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  // A new section name is converted with the file's code page into single bytes.
  EXPECT_EQ("[\xA7\x80\xB0\xB4\xB2\xB3]\r\nk=v\r\n",
            Apply("", {{L"\u00A7\u20AC\u00B0\u00B4\u00B2\u00B3", L"k", L"v"}}));
  // Two characters with no byte in the code page become two question marks.
  EXPECT_EQ("[s]\r\nk=Unicode??\r\n", Apply("", {{L"s", L"k", L"Unicode\u2764\uFE0E"}}));
  IniFile ini(kCp1252);
  // An object built without bytes starts as ANSI.
  EXPECT_EQ(IniEncoding::kAnsi, ini.Encoding());
  ini.Write(L"s", L"k", L"\u2764");
  EXPECT_TRUE(Get(ini, L"s", L"k", nullptr).Starts(L"?\0"s)) << "the model holds what the file holds";
}

TEST(IniFileEncoding, Utf16LeFilesAreReadAndStayUtf16) {
  IniFile ini = IniFile::Parse(
      Utf16File(L"[\u0421\u0435\u043A\u0446\u0438\u044F]\r\nk=\u2764 \U0001F600\r\n"), kCp1252);
  EXPECT_EQ(IniEncoding::kUtf16Le, ini.Encoding());
  // Section and key are matched case-insensitively, here lower-case Cyrillic against the header
  // and 'K' against 'k'.
  EXPECT_TRUE(
      Get(ini, L"\u0441\u0435\u043A\u0446\u0438\u044F", L"K", nullptr).Starts(L"\u2764 \U0001F600\0"s));
  ini.Write(L"\u0421\u0435\u043A\u0446\u0438\u044F", L"n", L"\u00E9\u2764");
  // The new key is appended in UTF-16 after the existing bytes, with CR LF as its break.
  EXPECT_EQ(Utf16File(L"[\u0421\u0435\u043A\u0446\u0438\u044F]\r\nk=\u2764 \U0001F600\r\nn=\u00E9\u2764\r\n"),
            ini.Serialize());
}

TEST(IniFileEncoding, MarkOnlyFilesGetALineBreakBeforeANewSection) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  // A file holding only the mark gets a line break before the first header, in the file's own
  // encoding.
  EXPECT_EQ(Utf16File(L"\r\n[\u2764]\r\nTestKey=TestValue\r\n"),
            Apply("\xFF\xFE", {{L"\u2764", L"TestKey", L"TestValue"}}));
  EXPECT_EQ("\xEF\xBB\xBF\r\n[s]\r\nk=v\r\n", Apply("\xEF\xBB\xBF", {{L"s", L"k", L"v"}}));
}

TEST(IniFileEncoding, BigEndianMarkIsAnsiGarbage) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  std::string be = "\xFE\xFF";
  // Each byte is written as a NUL followed by the byte, after a reversed two-byte mark.
  for (char c : std::string("[s]\r\nk=v\r\n")) be += {'\0', c};
  IniFile ini = Ansi(be);
  EXPECT_EQ(IniEncoding::kAnsi, ini.Encoding());
  // Read as ANSI, the NUL bytes keep '[s]' from being parsed as a header, so the lookup falls to
  // the default.
  EXPECT_TRUE(Get(ini, L"s", L"k", L"default").Starts(L"default\0"s));
  ini.Write(L"s", L"k", L"v");
  // The last byte is LF, so no break is added before the appended ANSI section.
  EXPECT_EQ(be + "[s]\r\nk=v\r\n", ini.Serialize()) << "old bytes kept, new text in ANSI";
}

// -------------------------------------------------------------------------------------------------
// Bad input: never a crash or a hang, and the Windows answer where there is one.

TEST(IniFileBadInput, LineOfAHundredThousandCharacters) {
  const std::string big(100000, 'x');
  const IniFile value = Ansi("[s]\r\nk=" + big + "\r\nafter=1\r\n");
  Answer a = Get(value, L"s", L"k", nullptr);
  // The default buffer of 260 takes 259 characters and a NUL, reported as truncation.
  EXPECT_EQ(259u, a.result);
  EXPECT_EQ(234u, a.error);
  // The following line still parses after the long one.
  EXPECT_TRUE(Get(value, L"s", L"after", nullptr).Starts(L"1\0"s));
  Answer s = Section(value, L"s", 512);
  EXPECT_EQ(510u, s.result);
  // At 512 cells the section list is cut to 510 characters and closed by a double NUL.
  EXPECT_EQ(L"\0\0"s, s.buffer.substr(510, 2));

  const IniFile key = Ansi("[s]\r\n" + big + "=v\r\n");
  // A key name of 100000 characters still matches.
  EXPECT_TRUE(Get(key, L"s", text::FromUtf8(big).c_str(), nullptr).Starts(L"v\0"s));
  const IniFile header = Ansi("[" + big + "]\r\nk=v\r\n" + big + "\r\n");
  EXPECT_TRUE(Get(header, text::FromUtf8(big).c_str(), L"k", nullptr).Starts(L"v\0"s));
  Answer names = Get(header, nullptr, nullptr, nullptr);
  // Listing section names is truncated like any list, to 260-2 characters.
  EXPECT_EQ(258u, names.result);
}

TEST(IniFileBadInput, BinaryGarbageParsesRoundTripsAndAcceptsEdits) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  std::mt19937 random(20240611);
  for (std::uint32_t codePage : {1252u, 932u, 65001u}) {
    SCOPED_TRACE(codePage);
    std::string garbage(1 << 16, '\0');
    for (auto& c : garbage) c = static_cast<char>(random() & 0xFF);
    // A leading '[' keeps the random bytes from starting with the UTF-16 mark.
    garbage[0] = '['; // not FF FE
    IniFile ini = IniFile::Parse(garbage, codePage);
    EXPECT_EQ(garbage, ini.Serialize());
    // These reads check only that the engine returns; their answers are not compared.
    Get(ini, nullptr, nullptr, nullptr, 4096);
    Get(ini, L"x", L"y", L"d");
    Section(ini, L"x", 4096);
    ini.Write(L"ZelSection", L"k", L"v");
    // A CR LF goes before the new section only when the garbage does not already end with CR or
    // LF.
    const bool broken = garbage.back() == '\r' || garbage.back() == '\n';
    EXPECT_EQ(garbage + (broken ? "" : "\r\n") + "[ZelSection]\r\nk=v\r\n", ini.Serialize());
    EXPECT_TRUE(Get(ini, L"ZelSection", L"k", nullptr).Starts(L"v\0"s));
  }
}

TEST(IniFileBadInput, TruncatedUtf16File) {
  test::TestMachine machine; // text outside ASCII converts through the current platform
  // Cut after an odd number of bytes, in the middle of a surrogate pair, and after the mark's
  // first byte.
  std::string whole = Utf16File(L"[s]\r\nk=v\r\nx=\U0001F600");
  // Dropping the last byte leaves an odd length in the middle of the final character's second
  // unit.
  IniFile odd = IniFile::Parse(whole.substr(0, whole.size() - 1), kCp1252);
  EXPECT_TRUE(Get(odd, L"s", L"k", nullptr).Starts(L"v\0"s));
  EXPECT_EQ(IniEncoding::kUtf16Le, odd.Encoding());
  odd.Write(L"s", L"n", L"1");
  // The lone first unit, 0xD83D, is kept, and the new key follows it in UTF-16.
  EXPECT_EQ(Utf16File(L"[s]\r\nk=v\r\nx=\xD83D\r\nn=1\r\n"), odd.Serialize())
      << "the dangling byte is dropped";

  // A single 0xFF is too short to be the mark, so the file reads as ANSI with no sections.
  IniFile one = IniFile::Parse("\xFF", kCp1252);
  EXPECT_EQ(IniEncoding::kAnsi, one.Encoding());
  EXPECT_TRUE(Get(one, nullptr, nullptr, nullptr).Starts(L"\0\0"s));
}

} // namespace
} // namespace zel::platform
