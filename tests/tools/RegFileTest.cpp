// Registry files: the line grammar, escapes, continuation, headers and encodings of the import, and
// the layout of the export, each checked against what the registry holds afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProxyPlatform.h"
#include "tests/tools/RegTestSupport.h"
#include "regfile/RegExport.h"
#include "regfile/RegImport.h"

namespace zel::regtest {
namespace {

using platform::kHkeyClassesRoot;
using platform::kHkeyCurrentUser;
using platform::kHkeyLocalMachine;
using platform::kRegBinary;
using platform::kRegDword;
using platform::kRegExpandSz;
using platform::kRegMultiSz;
using platform::kRegSz;
using regfile::ImportOutcome;

// The key under HKEY_CURRENT_USER that ImportIntoT rebuilds before each import and that ValueLines
// reads the results from.
constexpr const wchar_t* kT = L"Software\\T";

// Copies each char of the string into one byte, with no byte-order mark in front, so the importer
// gets the file as single-byte text.
Bytes Ansi(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Puts the two bytes FF FE, the UTF-16 little-endian byte-order mark, before the text from
// text::ToUtf16Le. Unlike Utf16, it appends no two-byte terminator, so the file ends with the
// text's last character.
Bytes Unicode(const std::wstring& text) {
  Bytes bytes{0xFF, 0xFE};
  Bytes body = text::ToUtf16Le(text);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

// "\n" in the vectors below stands for a line break; the file gets CR LF.
std::string CrLf(const std::string& lines) {
  std::string out;
  // Replaces each '\n' with CR LF and copies every other char unchanged, so "a\nb" becomes
  // "a\r\nb". A '\r' already in the input is kept as it is.
  for (char c : lines) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Each test gets a fresh Machine. problems and problemLines are filled in step by the import
// callback, so index i of both comes from the same report.
class RegFileImport : public ::testing::Test {
protected:
  Machine machine;
  std::vector<std::wstring> problems;
  std::vector<std::size_t> problemLines;

  // Clears both lists first, so after each call they hold only that import's reports. The
  // callback's third argument is ignored; the return value is the importer's overall outcome.
  ImportOutcome Import(const Bytes& bytes) {
    problems.clear();
    problemLines.clear();
    return regfile::ImportRegFile(bytes,
                                  [this](std::size_t line, const std::wstring& message, const std::wstring&) {
                                    problems.push_back(message);
                                    problemLines.push_back(line);
                                  });
  }
  // The lines go into an existing [HKEY_CURRENT_USER\Software\T] that holds x, y and z.
  ImportOutcome ImportIntoT(const std::string& lines) {
    (void)machine.Sys().regDeleteTree(kHkeyCurrentUser, kT); // may not exist yet
    // Before the import, T is deleted and created again with x, y and z set to "old". The deletion
    // vectors need those values to exist, and the kOld checks need them to be known.
    platform::RegKey key = 0;
    EXPECT_EQ(machine.Sys().regCreateKey(kHkeyCurrentUser, kT, platform::kKeyAllAccess, key), 0u);
    for (const wchar_t* name : {L"x", L"y", L"z"})
      EXPECT_EQ(machine.Sys().regSetValue(key, name, kRegSz, Utf16(L"old")), 0u);
    EXPECT_EQ(machine.Sys().regCloseKey(key), 0u);
    return Import(
        Ansi(CrLf("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\T]\n" + lines)));
  }
};

// One value to look for after an import. When present is false the value must be missing, and type
// and data are not checked.
struct Expect {
  const wchar_t* name;
  bool present;
  std::uint32_t type = 0;
  Bytes data = {};
};

// The lines go through ImportIntoT. problems is the exact number of reports expected, not a lower
// bound.
struct ValueVector {
  const char* lines;
  std::vector<Expect> expects;
  std::size_t problems;
};

// Little-endian, lowest byte first: 0x17 gives {17,00,00,00} and 0x1234 gives {34,12,00,00}.
Bytes Dword(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// The data ImportIntoT gives x, y and z. Expecting it after an import shows that a malformed
// deletion line left the value alone.
const Bytes kOld = Utf16(L"old");

// A few readings of the table: ';' ends a dword or hex line as a comment, so "Dc" stores 0x1234,
// but '#' does not. A backslash at the end of a hex line continues it on the next line, and a
// final backslash with nothing after it still stores what came before. A continued line followed
// by a value line drops the hex value and is reported. hex(b) with eight bytes stores type 0xB
// (kRegQword).
const ValueVector kValueVectors[] = {
    {R"("TestValue"="AValue")", {{L"TestValue", true, kRegSz, Utf16(L"AValue")}}, 0},
    {R"(""="Default registry value")", {{L"", true, kRegSz, Utf16(L"Default registry value")}}, 0},
    {R"(@="Test")", {{L"", true, kRegSz, Utf16(L"Test")}}, 0},
    {"@  =  \"Test Value\"", {{L"", true, kRegSz, Utf16(L"Test Value")}}, 0},
    {R"("double\"quote"="valid \"or\" not")",
     {{L"double\"quote", true, kRegSz, Utf16(L"valid \"or\" not")}},
     0},
    {R"("Vect23a"="\\0")", {{L"Vect23a", true, kRegSz, Utf16(L"\\0")}}, 0},
    {R"("Vect33a"="\0")", {{L"Vect33a", false}}, 1},
    {R"("e"="a\nb\rc\qd")", {{L"e", true, kRegSz, Utf16(L"a\nb\rcqd")}}, 0},
    {R"("Vect\\31"="x")"
     "\n"
     R"("With=Equals"="y")"
     "\n"
     "\"  Vect6c  \"=\"z\"",
     {{L"Vect\\31", true, kRegSz, Utf16(L"x")},
      {L"With=Equals", true, kRegSz, Utf16(L"y")},
      {L"  Vect6c  ", true, kRegSz, Utf16(L"z")}},
     0},
    {"\"TestDword\"=dword:00000017\n\"D1\"=dword:1\n\"D8\"=dword:  00000008\t\n\"Dc\"=dword:1234;5678",
     {{L"TestDword", true, kRegDword, Dword(0x17)},
      {L"D1", true, kRegDword, Dword(1)},
      {L"D8", true, kRegDword, Dword(8)},
      {L"Dc", true, kRegDword, Dword(0x1234)}},
     0},
    {"\"a\"=dword:123456789\n\"b\"=dword:0x123\n\"c\"=dword:1234 5678\n\"d\"=dword:\n\"e\"=dword:hello\n"
     "\"f\"=DWORD:1\n\"g\"=dword:1234#5678\n\"h\"=dword:12345678abc\n\"i\"=str:\"x\"",
     {{L"a", false},
      {L"b", false},
      {L"c", false},
      {L"d", false},
      {L"e", false},
      {L"f", false},
      {L"g", false},
      {L"h", false},
      {L"i", false}},
     9},
    {R"("TestBinary"=hex:aa,bb,cc,11)", {{L"TestBinary", true, kRegBinary, {0xAA, 0xBB, 0xCC, 0x11}}}, 0},
    {R"("Vect15"=hex(2):25,50,41,54,48,25,00,)", {{L"Vect15", true, kRegExpandSz, Utf16(L"%PATH%")}}, 0},
    {"\"Vect20a\"=hex(7):4c,69,6e,65\n\"Vect20b\"=hex(7):4c,69,6e,65,00,00",
     {{L"Vect20a", true, kRegMultiSz, Utf16(L"Line")},
      {L"Vect20b", true, kRegMultiSz, Utf16(std::wstring(L"Line\0", 5))}},
     0},
    {"\"Vect22a\"=hex(1):\n\"Vect22b\"=hex(abcd):\n\"Vect22c\"=hex:\n\"Vect22d\"=hex(b):01,02,03,04,05,06,07,"
     "08",
     {{L"Vect22a", true, kRegSz, {}},
      {L"Vect22b", true, 0xABCD, {}},
      {L"Vect22c", true, kRegBinary, {}},
      {L"Vect22d", true, platform::kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}}},
     0},
    {"\"a\"=hex(0x2):25,00\n\"b\"=hex(x2):25,00\n\"c\"=hex(100000000):25\n\"d\"=hex:100\n\"e\"=hex:1a4\n"
     "\"f\"=hex:11 ,22\n\"g\"=HEX:11",
     {{L"a", false},
      {L"b", false},
      {L"c", false},
      {L"d", false},
      {L"e", false},
      {L"f", false},
      {L"g", false}},
     7},
    {"\"h\"=hex:11, 22,\t33, ;c\n\"i\"=hex:44;c",
     {{L"h", true, kRegBinary, {0x11, 0x22, 0x33}}, {L"i", true, kRegBinary, {0x44}}},
     0},
    // Continued hex data.
    {"\"W3\"=hex(7):4c,69,6e,65,20,\\\n  63,6f,6e,63,61,74,\\\n  65,6e,61,74,69,6f,6e,00,00",
     {{L"W3", true, kRegMultiSz, Utf16(std::wstring(L"Line concatenation\0", 19))}},
     0},
    {"\"W\"=hex:11,22,33,44,\\;comment\n  55,66,\\\n  77,88",
     {{L"W", true, kRegBinary, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}},
     0},
    {"\"W\"=hex:11,22,33,44,\\;comment\n  55,66,\n  77,88",
     {{L"W", true, kRegBinary, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}}},
     1},
    {"\"W25a\"=hex(2):4c,69,6e,65,20,\\\n\"W25b\"=\"Test value\"", {{L"W25a", false}, {L"W25b", false}}, 1},
    {"\"W25e\"=hex(2):4c,69,6e,65,20,\\\n#comment\n\"W25f\"=\"Test value\"",
     {{L"W25e", false}, {L"W25f", true, kRegSz, Utf16(L"Test value")}},
     1},
    {"\"W25i\"=hex(2):4c,69,6e,65,20\\\n\"W25j\"=\"Test value\"",
     {{L"W25i", false}, {L"W25j", true, kRegSz, Utf16(L"Test value")}},
     1},
    {"\"W\"=hex:11,22,33,\\\n\\\n  44,55,66", {{L"W", false}}, 2},
    {"\"W\"=hex:11,\\\n\n  ;comment\n  22", {{L"W", true, kRegBinary, {0x11, 0x22}}}, 0},
    {"\"W\"=hex:11,22,\\", {{L"W", true, kRegBinary, {0x11, 0x22}}}, 0},
    {"\"Test\\\n17a\"=dword:1", {{L"Test17a", false}, {L"Test", false}}, 2},
    // Deletions, and what does not delete.
    {"\"x\"=-\n\"y\"=  \t-\t  \n\"z\"=- ;c\n\"missing\"=-", {{L"x", false}, {L"y", false}, {L"z", false}}, 0},
    {"\"x\"=-\"Test\"\n\"y\"=- #c", {{L"x", true, kRegSz, kOld}, {L"y", true, kRegSz, kOld}}, 2},
    // Strings and what may follow them; lines that are no value at all.
    {"\"v1\"=\"v\";c\n\"v2\"=\"v\"  "
     ";c\n\"v3\"=\"v\"#c\n\"v4\"=\"foo\"bar\"\n\"v5\"=\"foo\"\"bar\"\n\"v6\"=\"open",
     {{L"v1", true, kRegSz, Utf16(L"v")},
      {L"v2", true, kRegSz, Utf16(L"v")},
      {L"v3", false},
      {L"v4", false},
      {L"v5", false},
      {L"v6", false}},
     4},
    {"NameNoQuotes=\"x\"\n; comment\n  # also a comment\n\t;\n\n\"v\" = \"spaced\"\n\"w\"==\"x\"",
     {{L"NameNoQuotes", false}, {L"v", true, kRegSz, Utf16(L"spaced")}, {L"w", false}},
     2},
};

TEST_F(RegFileImport, ValueLines) {
  // Every vector starts from a fresh T, so no vector sees values left by another.
  for (const ValueVector& v : kValueVectors) {
    SCOPED_TRACE(v.lines);
    ImportIntoT(v.lines);
    EXPECT_EQ(problems.size(), v.problems);
    for (const Expect& e : v.expects) {
      std::uint32_t type = 0;
      Bytes data;
      bool found = machine.Value(kHkeyCurrentUser, kT, e.name, type, data);
      EXPECT_EQ(found, e.present) << text::ToUtf8(e.name);
      // When the value is missing on either side, the presence check above has already reported
      // any disagreement; type and data are compared only when both sides agree the value exists.
      if (!found || !e.present) continue;
      EXPECT_EQ(type, e.type) << text::ToUtf8(e.name);
      EXPECT_EQ(data, e.data) << text::ToUtf8(e.name);
    }
  }
}

// Records the order of the registry writes and transaction bounds an import makes.
class WriteOrder : public platform::ProxyPlatform {
public:
  using ProxyPlatform::ProxyPlatform;
  // Holds "begin", "commit" or "drop", and "set <name>" entries, in the order the calls were made.
  std::vector<std::wstring> calls;
  // Forwards to ProxyPlatform first, then records the call; the result is passed back unchanged.
  platform::ErrorCode regBeginTransaction() override {
    return Note(L"begin", ProxyPlatform::regBeginTransaction());
  }
  platform::ErrorCode regEndTransaction(bool commit) override {
    return Note(commit ? L"commit" : L"drop", ProxyPlatform::regEndTransaction(commit));
  }
  platform::ErrorCode regSetValue(platform::RegKey key, const std::wstring& name, std::uint32_t type,
                                  const Bytes& data) override {
    return Note(L"set " + name, ProxyPlatform::regSetValue(key, name, type, data));
  }

private:
  // Appends the entry and hands the forwarded result through, so each override can both record and
  // return in one expression.
  platform::ErrorCode Note(const std::wstring& call, platform::ErrorCode code) {
    calls.push_back(call);
    return code;
  }
};

// One commit (and one sync) for the whole file, lines that fail included.
TEST_F(RegFileImport, AFileIsImportedInOneTransaction) {
  // ImportIntoT writes x, y and z through machine.Sys() directly, so those writes are not in the
  // expected list; only the import's own calls pass through `order`.
  WriteOrder order(machine.Sys());
  platform::PlatformOverride use(order);
  // The bad line is reported, yet both a and b are set inside the same begin and commit, and no
  // "drop" appears.
  EXPECT_EQ(ImportIntoT("\"a\"=\"1\"\nbad line\n\"b\"=\"2\""), ImportOutcome::kWithProblems);
  EXPECT_EQ(order.calls, (std::vector<std::wstring>{L"begin", L"set a", L"set b", L"commit"}));
  std::uint32_t type = 0;
  Bytes data;
  // b comes after the bad line and is still there after the commit.
  EXPECT_TRUE(machine.Value(kHkeyCurrentUser, kT, L"b", type, data));
}

TEST_F(RegFileImport, ProblemsNameTheirLinesAndTheImportGoesOn) {
  EXPECT_EQ(ImportIntoT("\"a\"=\"1\"\nbad line\n\"b\"=dword:xyz\n\"c\"=\"3\""), ImportOutcome::kWithProblems);
  EXPECT_EQ(problemLines, (std::vector<std::size_t>{5, 6}));
  std::uint32_t type = 0;
  Bytes data;
  EXPECT_TRUE(machine.Value(kHkeyCurrentUser, kT, L"c", type, data));
  // kWithProblems is returned once any line is reported; an import with no reports gives
  // kImported.
  EXPECT_EQ(ImportIntoT("\"a\"=\"1\""), ImportOutcome::kImported);
}

TEST_F(RegFileImport, KeyLinesCreateAndDelete) {
  // Sub gets a child and Sub4a a value, so the import's deletion lines have whole trees to remove.
  for (const wchar_t* path : {L"Software\\T\\Sub\\Deep", L"Software\\T\\Sub4a"}) {
    platform::RegKey key = 0;
    ASSERT_EQ(machine.Sys().regCreateKey(kHkeyCurrentUser, path, platform::kKeyAllAccess, key), 0u);
    EXPECT_EQ(machine.Sys().regSetValue(key, L"v", kRegSz, Utf16(L"v")), 0u);
    EXPECT_EQ(machine.Sys().regCloseKey(key), 0u);
  }
  Import(Ansi(CrLf("REGEDIT4\n"
                   "[ -HKEY_CURRENT_USER\\Software\\T\\Sub]\n"
                   "[- HKEY_CURRENT_USER\\Software\\T\\Sub]\n"
                   "[ HKEY_CURRENT_USER\\Software\\T\\Blank]\n"
                   "HKEY_CURRENT_USER\\Software\\T\\X1]\n"
                   "[HKEY_CURRENT_USER\\Software\\T\\X2\n"
                   "[-HKEY_CURRENT_USER\\Software\\T\\Never]\n"
                   "[hkey_CURRENT_user\\Software\\T\\Subkey3a]\n"
                   "[HKEY_CURRENT_USER\\Software\\T\\Trailing ]\n"
                   "[HKEY_CURRENT_USER\\Software\\T\\A\\B\\C]\n"
                   "[-HKEY_CURRENT_USER\\Software\\T\\Sub4a]\n"
                   "\"Vect1a\"=dword:12345678\n"
                   "[HKEY_CURRENT_USERS\\Software\\T\\Sub4b]\n"
                   "\"Vect1b\"=dword:1\n")));
  EXPECT_EQ(problems.size(), 8u);
  // Sub survives both deletion lines that have a blank inside the bracket. Blank, X1 and X2 are
  // not created, the lower-case root is accepted, and the trailing blank stays in the name
  // "Trailing ". A was created last but is listed first, so the list is not in creation order.
  EXPECT_EQ(machine.Subkeys(kHkeyCurrentUser, kT),
            (std::vector<std::wstring>{L"A", L"Sub", L"Subkey3a", L"Trailing "}));
  EXPECT_TRUE(machine.KeyExists(kHkeyCurrentUser, L"Software\\T\\Sub\\Deep"));
  EXPECT_TRUE(machine.KeyExists(kHkeyCurrentUser, L"software\\t\\a\\b\\c"));
  std::uint32_t type = 0;
  Bytes data;
  // The values after a deleted key and after an unknown root are not written to T, the key that
  // came before them.
  EXPECT_FALSE(machine.Value(kHkeyCurrentUser, kT, L"Vect1a", type, data));
  EXPECT_FALSE(machine.Value(kHkeyCurrentUser, kT, L"Vect1b", type, data));

  // Key path and root differ from the stored case, yet Sub goes with its child Deep, and T itself
  // stays.
  Import(Ansi(CrLf("REGEDIT4\n[-HKEY_CURRENT_USER\\SOFTWARE\\t\\sub]\n")));
  EXPECT_TRUE(problems.empty());
  EXPECT_FALSE(machine.KeyExists(kHkeyCurrentUser, L"Software\\T\\Sub"));
  EXPECT_TRUE(machine.KeyExists(kHkeyCurrentUser, kT));
}

TEST_F(RegFileImport, RootsOfThisMachine) {
  Import(Ansi(CrLf("REGEDIT4\n"
                   "[HKEY_CLASSES_ROOT\\.zel]\n@=\"zelfile\"\n"
                   "[HKEY_USERS\\.DEFAULT\\Zel]\n\"v\"=\"1\"\n"
                   "[-HKEY_CURRENT_USER]\n"
                   "[HKEY_LOCAL_MACHINE\\Software\\Zel]\n\"v\"=\"2\"\n")));
  EXPECT_EQ(problems.size(), 2u); // HKEY_USERS is not kept; a root is never deleted
  std::uint32_t type = 0;
  Bytes data;
  // A value set through HKEY_CLASSES_ROOT is read back under HKEY_LOCAL_MACHINE\Software\Classes,
  // so both paths reach the same key on this machine.
  EXPECT_TRUE(machine.Value(kHkeyLocalMachine, L"Software\\Classes\\.zel", L"", type, data));
  EXPECT_EQ(data, Utf16(L"zelfile"));
  EXPECT_TRUE(machine.Value(kHkeyLocalMachine, L"Software\\Zel", L"v", type, data));
  EXPECT_EQ(data, Utf16(L"2"));
}

// The header must match exactly and with its case, though leading blanks and tabs are allowed.
// Text that starts with "REGEDIT" but goes on differently is an unsupported version; anything
// else, including a UTF-8 byte-order mark before the header, is not a registry file.
TEST_F(RegFileImport, Headers) {
  struct Case {
    std::string header;
    ImportOutcome outcome;
  } cases[] = {
      {"REGEDIT4", ImportOutcome::kImported},
      {"Windows Registry Editor Version 5.00", ImportOutcome::kImported},
      {" \tREGEDIT4", ImportOutcome::kImported},
      {"REGEDIT 4", ImportOutcome::kUnsupportedVersion},
      {"REGEDIT4FOO", ImportOutcome::kUnsupportedVersion},
      {"REGEDIT4 FOO", ImportOutcome::kUnsupportedVersion},
      {"REGEDIT5", ImportOutcome::kUnsupportedVersion},
      {"regedit4", ImportOutcome::kNotRegistryFile},
      {"Regedit4", ImportOutcome::kNotRegistryFile},
      {"Windows Registry Editor Version 4.00", ImportOutcome::kNotRegistryFile},
      {"Windows Registry Editor Version 5", ImportOutcome::kNotRegistryFile},
      {"WINDOWS REGISTRY EDITOR VERSION 5.00", ImportOutcome::kNotRegistryFile},
      {"Windows Registry Editor version 5.00", ImportOutcome::kNotRegistryFile},
      {"\xEF\xBB\xBFREGEDIT4", ImportOutcome::kNotRegistryFile},
      {"", ImportOutcome::kNotRegistryFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    (void)machine.Sys().regDeleteTree(kHkeyCurrentUser, L"Software\\H"); // may not exist yet
    EXPECT_EQ(Import(Ansi(c.header + "\r\n[HKEY_CURRENT_USER\\Software\\H]\r\n\"v\"=\"1\"\r\n")), c.outcome);
    // H exists only for kImported, so a file with an unsupported version or no valid header writes
    // nothing.
    EXPECT_EQ(machine.KeyExists(kHkeyCurrentUser, L"Software\\H"), c.outcome == ImportOutcome::kImported);
  }
}

TEST_F(RegFileImport, AnsiFilesUseTheCodePageOfTheMachine) {
  // 1252: E9 is e-acute, 80 the euro sign; hex(1) bytes are text in the same code page.
  Import(Ansi("REGEDIT4\n[HKEY_CURRENT_USER\\Software\\A]\n\"s\"=\"\xE9\x80\"\n\"h\"=hex(1):e9,80\n"));
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\A", L"s", type, data));
  EXPECT_EQ(data, Utf16(L"\u00e9\u20ac"));
  ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\A", L"h", type, data));
  EXPECT_EQ(data, Utf16(L"\u00e9\u20ac"));
}

TEST_F(RegFileImport, UnicodeFilesAnyLineEndAndHexTextAsUtf16) {
  // CR-only line ends, a REGEDIT4 header in a UTF-16 file, and a last line without its end.
  Import(Unicode(L"REGEDIT4\r[HKEY_CURRENT_USER\\Software\\U]\r\"s\"=\"\u00e9\u4e2d\"\n"
                 L"\"e\"=hex(2):25,00,50,00\r\n\"n\"=hex(1):41,00,00,00"));
  // Lines ending in CR alone, LF alone and CR LF, and a last line with no ending, all import
  // without a report.
  EXPECT_TRUE(problems.empty());
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\U", L"s", type, data));
  EXPECT_EQ(data, Utf16(L"\u00e9\u4e2d"));
  ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\U", L"e", type, data));
  EXPECT_EQ(type, kRegExpandSz);
  // The file's hex(2) bytes are already UTF-16, and a two-byte terminator is added: 25,00,50,00 is
  // stored as 25,00,50,00,00,00. The hex(1) value below already ends in 00,00 and gets none.
  EXPECT_EQ(data, Utf16(L"%P"));
  ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\U", L"n", type, data));
  EXPECT_EQ(data, Utf16(L"A"));
}

TEST_F(RegFileImport, OldFormatSetsDefaultValuesOfClasses) {
  // In the old "REGEDIT" form, "path = text" sets the key's default value. The HKEY_CURRENT_USER
  // line is the one report.
  Import(Ansi("REGEDIT\r\nHKEY_CLASSES_ROOT\\.zel = zelfile\r\nHKEY_CLASSES_ROOT\\zelfile\\shell =  open\r\n"
              "HKEY_CURRENT_USER\\x = y\r\n"));
  EXPECT_EQ(problems.size(), 1u);
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_TRUE(machine.Value(kHkeyClassesRoot, L".zel", L"", type, data));
  EXPECT_EQ(data, Utf16(L"zelfile"));
  ASSERT_TRUE(machine.Value(kHkeyClassesRoot, L"zelfile\\shell", L"", type, data));
  // Of the two blanks after '=', only one is dropped, so "  open" is stored as " open".
  EXPECT_EQ(data, Utf16(L" open"));
}

// --- export ---------------------------------------------------------------------------------------

class RegFileExport : public RegFileImport {
protected:
  // Creating Software\E\Sub2 before Software\E relies on regCreateKey to create the missing
  // parents. A failed ASSERT returns only from Set, not from the test.
  void Set(const std::wstring& path, const std::wstring& name, std::uint32_t type, const Bytes& data) {
    platform::RegKey key = 0;
    ASSERT_EQ(machine.Sys().regCreateKey(kHkeyCurrentUser, path, platform::kKeyAllAccess, key), 0u);
    ASSERT_EQ(machine.Sys().regSetValue(key, name, type, data), 0u);
    EXPECT_EQ(machine.Sys().regCloseKey(key), 0u);
  }
  // Checks that the exported bytes begin with the UTF-16 little-endian mark FF FE, then returns
  // the text after it.
  std::wstring Export(const std::wstring& path) {
    regfile::KeyPath key;
    EXPECT_TRUE(regfile::ParseKeyPath(path, true, key));
    Bytes file;
    EXPECT_EQ(regfile::ExportRegFile(key, file), 0u);
    EXPECT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xFE);
    return text::FromUtf16Le(file.data() + 2, file.size() - 2);
  }
};

TEST_F(RegFileExport, LayoutOfTheRegistryEditor) {
  Set(L"Software\\E\\Sub2", L"x", kRegSz, Utf16(L"y"));
  Set(L"Software\\E\\sub1", L"", kRegSz, Utf16(L"default"));
  Set(L"Software\\E", L"Value 2", kRegSz, Utf16(L"C:\\dir \"q\""));
  Set(L"Software\\E", L"Value 1", kRegDword, Dword(0x17));
  Bytes bytes(48);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // 48 bytes 00..2f, so the exported line is too long for one row and wraps.
  Set(L"Software\\E", L"Bin", kRegBinary, bytes);
  Set(L"Software\\E", L"Exp", kRegExpandSz, Utf16(L"%A%"));
  std::wstring expected =
      L"Windows Registry Editor Version 5.00\r\n\r\n"
      L"[HKEY_CURRENT_USER\\Software\\E]\r\n"
      L"\"Value 2\"=\"C:\\\\dir \\\"q\\\"\"\r\n"
      L"\"Value 1\"=dword:00000017\r\n"
      L"\"Bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
      L"  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f\r\n"
      L"\"Exp\"=hex(2):25,00,41,00,25,00,00,00\r\n"
      L"\r\n"
      L"[HKEY_CURRENT_USER\\Software\\E\\sub1]\r\n"
      L"@=\"default\"\r\n"
      L"\r\n"
      L"[HKEY_CURRENT_USER\\Software\\E\\Sub2]\r\n"
      L"\"x\"=\"y\"\r\n"
      L"\r\n";
  // Both sides are compared as UTF-8 so that a failure prints readable text. In the expected file,
  // values keep their write order (Value 2 before Value 1), but sub1 comes before Sub2 although
  // Sub2 was created first. The first hex row holds 23 bytes: the 10 characters of "Bin"=hex: plus
  // 69 for the bytes make 79, and the closing backslash makes 80. Continuation rows start with two
  // blanks.
  EXPECT_EQ(text::ToUtf8(Export(L"HKCU\\Software\\E")), text::ToUtf8(expected));
}

TEST_F(RegFileExport, EveryValueSurvivesExportAndImport) {
  const struct {
    const wchar_t* name;
    std::uint32_t type;
    Bytes data;
  } values[] = {
      {L"plain", kRegSz, Utf16(L"a\\b\"c\nd\re")},
      {L"empty", kRegSz, {}},
      {L"inner nul", kRegSz, Utf16(std::wstring(L"a\0b", 3))},
      {L"multi", kRegMultiSz, Utf16(std::wstring(L"a\0b\0", 4))},
      {L"long dword", kRegDword, Dword(1)},
      {L"odd type", 0x12345678, {1, 2, 3}},
      {L"", kRegSz, Utf16(L"default")},
      {L"na\"me\\", kRegBinary, Bytes(200, 0xAB)},
  };
  for (const auto& v : values) Set(L"Software\\R", v.name, v.type, v.data);
  Set(L"Software\\R\\Child", L"c", kRegDword, Dword(9));
  Bytes file;
  regfile::KeyPath key;
  ASSERT_TRUE(regfile::ParseKeyPath(L"HKEY_CURRENT_USER\\Software\\R", false, key));
  ASSERT_EQ(regfile::ExportRegFile(key, file), 0u);
  // The tree is deleted first, so every value checked below can only come from the exported file.
  ASSERT_EQ(machine.Sys().regDeleteTree(kHkeyCurrentUser, L"Software\\R"), 0u);

  // The file is passed as exported, mark included, so the import reads it as UTF-16. The string
  // with CR, LF and an inner NUL, the unknown type 0x12345678, and the name with a quote and a
  // backslash must all come back byte for byte.
  EXPECT_EQ(Import(file), ImportOutcome::kImported);
  for (const auto& v : values) {
    std::uint32_t type = 0;
    Bytes data;
    ASSERT_TRUE(machine.Value(kHkeyCurrentUser, L"Software\\R", v.name, type, data)) << text::ToUtf8(v.name);
    EXPECT_EQ(type, v.type) << text::ToUtf8(v.name);
    EXPECT_EQ(data, v.data) << text::ToUtf8(v.name);
  }
  // The child key is exported and imported along with its parent.
  EXPECT_TRUE(machine.KeyExists(kHkeyCurrentUser, L"Software\\R\\Child"));
}

} // namespace
} // namespace zel::regtest
