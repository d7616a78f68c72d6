// Splitting of Windows command lines (the CommandLineToArgvW vectors) and the quoting that inverts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Text.h"

namespace zel::platform {
namespace {

// One row of a split table: a label for the test name, the raw command line, and the argv it must
// split into.
struct SplitCase {
  const char* name;
  const wchar_t* line;
  std::vector<std::wstring> argv;
};

// gtest finds this PrintTo by argument-dependent lookup, so a failing row is shown by its label
// instead of the struct's raw bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitVectors : public ::testing::TestWithParam<SplitCase> {};

// Every row passes C:\self.exe as the program path; by the two empty-line tests below, that path
// comes back only for an empty line, and no row has one.
TEST_P(SplitVectors, MatchWindows) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(CommandLineToArgv(c.line, L"C:\\self.exe"), c.argv) << text::ToUtf8(c.line);
}

// The conformance table of CommandLineToArgvW (C1-C41), as it passes on Windows.
const SplitCase kConformance[] = {
    {"C1", L"exe", {L"exe"}},
    {"C2",
     L"exe arg1 arg2 \"arg three\" 'four five` six\\ $even)",
     {L"exe", L"arg1", L"arg2", L"arg three", L"'four", L"five`", L"six\\", L"$even)"}},
    {"C3",
     L"exe arg=1 arg-2 three\tfour\rfour\nfour ",
     {L"exe", L"arg=1", L"arg-2", L"three", L"four\rfour\nfour"}},
    {"C4", L"exe arg\"one\" \"second\"arg thirdarg ", {L"exe", L"argone", L"secondarg", L"thirdarg"}},
    {"C5", L"exe arg1 \"unclosed", {L"exe", L"arg1", L"unclosed"}},
    {"C6", L"exe arg1 \"", {L"exe", L"arg1", L""}},
    {"C7", L"exe \"one^\" \"arg\"&two three|four", {L"exe", L"one^", L"arg&two", L"three|four"}},
    {"C8", L"exe %TMPDIR% %2", {L"exe", L"%TMPDIR%", L"%2"}},
    {"C9",
     L"exe o\\ne t\\\\wo t\\\\\\ree f\\\\\\\\our ",
     {L"exe", L"o\\ne", L"t\\\\wo", L"t\\\\\\ree", L"f\\\\\\\\our"}},
    {"C10",
     L"exe \"o\\ne\" \"t\\\\wo\" \"t\\\\\\ree\" \"f\\\\\\\\our\" ",
     {L"exe", L"o\\ne", L"t\\\\wo", L"t\\\\\\ree", L"f\\\\\\\\our"}},
    {"C11",
     L"exe \\\"one \\\\\"two\" \\\\\\\"three \\\\\\\\\"four\" end",
     {L"exe", L"\"one", L"\\two", L"\\\"three", L"\\\\four", L"end"}},
    {"C12",
     L"exe \"one\\\" still\" \"two\\\\\" \"three\\\\\\\" still\" \"four\\\\\\\\\" end",
     {L"exe", L"one\" still", L"two\\", L"three\\\" still", L"four\\\\", L"end"}},
    {"C13", L"exe two\"\"quotes next", {L"exe", L"twoquotes", L"next"}},
    {"C14", L"exe three\"\"\"quotes next", {L"exe", L"three\"quotes", L"next"}},
    {"C15", L"exe four\"\"\"\" quotes\" next 4%3=1", {L"exe", L"four\" quotes", L"next", L"4%3=1"}},
    {"C16", L"exe five\"\"\"\"\"quotes next", {L"exe", L"five\"quotes", L"next"}},
    {"C17", L"exe six\"\"\"\"\"\"quotes next", {L"exe", L"six\"\"quotes", L"next"}},
    {"C18", L"exe seven\"\"\"\"\"\"\" quotes\" next 7%3=1", {L"exe", L"seven\"\" quotes", L"next", L"7%3=1"}},
    {"C19", L"exe twelve\"\"\"\"\"\"\"\"\"\"\"\"quotes next", {L"exe", L"twelve\"\"\"\"quotes", L"next"}},
    {"C20",
     L"exe thirteen\"\"\"\"\"\"\"\"\"\"\"\"\" quotes\" next 13%3=1",
     {L"exe", L"thirteen\"\"\"\" quotes", L"next", L"13%3=1"}},
    {"C21", L"exe \"two\"\"quotes next", {L"exe", L"two\"quotes", L"next"}},
    {"C22", L"exe \"two\"\" next", {L"exe", L"two\"", L"next"}},
    {"C23", L"exe \"three\"\"\" quotes\" next 4%3=1", {L"exe", L"three\" quotes", L"next", L"4%3=1"}},
    {"C24", L"exe \"four\"\"\"\"quotes next", {L"exe", L"four\"quotes", L"next"}},
    {"C25", L"exe \"five\"\"\"\"\"quotes next", {L"exe", L"five\"\"quotes", L"next"}},
    {"C26", L"exe \"six\"\"\"\"\"\" quotes\" next 7%3=1", {L"exe", L"six\"\" quotes", L"next", L"7%3=1"}},
    {"C27", L"exe \"eleven\"\"\"\"\"\"\"\"\"\"\"quotes next", {L"exe", L"eleven\"\"\"\"quotes", L"next"}},
    {"C28",
     L"exe \"twelve\"\"\"\"\"\"\"\"\"\"\"\" quotes\" next 13%3=1",
     {L"exe", L"twelve\"\"\"\" quotes", L"next", L"13%3=1"}},
    {"C29", L"exe \"the crazy \\\\\"\"\"\\\\\" quotes", {L"exe", L"the crazy \\\"\\", L"quotes"}},
    {"C30", L"exe\"file\"path arg1", {L"exe\"file\"path", L"arg1"}},
    {"C31", L"exe\"file\"path\targ1", {L"exe\"file\"path", L"arg1"}},
    {"C32", L"exe\"path\\ arg1", {L"exe\"path\\", L"arg1"}},
    {"C33", L"\\\"exe \"arg one\"", {L"\\\"exe", L"arg one"}},
    {"C34", L"\"spaced exe\" \"next arg\"", {L"spaced exe", L"next arg"}},
    {"C35", L"\"spaced exe\"\t\"next arg\"", {L"spaced exe", L"next arg"}},
    {"C36", L"\"exe\"arg\" one\" argtwo", {L"exe", L"arg one", L"argtwo"}},
    {"C37", L"\"spaced exe\\\"arg1 arg2", {L"spaced exe\\", L"arg1", L"arg2"}},
    {"C38", L"\"two\"\" arg1 ", {L"two", L" arg1 "}},
    {"C39", L"\"three\"\"\" arg2", {L"three", L"", L"arg2"}},
    {"C40", L"\"four\"\"\"\"arg1", {L"four", L"\"arg1"}},
    {"C41", L" \"arg\"one argtwo", {L"", L"argone", L"argtwo"}},
};
// The generator turns each row's label into its test name, so the labels must be unique and made
// of letters, digits and underscores. As a worked case, in C14 the first quote opens quoting and
// the next two, while quoting, give one literal quote and close it again, so three"quotes ends at
// the blank.
INSTANTIATE_TEST_SUITE_P(Conformance, SplitVectors, ::testing::ValuesIn(kConformance),
                         [](const auto& info) { return std::string(info.param.name); });

// Consequences of the rules that the tool's callers meet.
const SplitCase kConsequences[] = {
    {"BareProgram", L"app", {L"app"}},
    {"QuotedProgramPath",
     L"\"C:\\Program Files\\app.exe\" /x \"a b\"",
     {L"C:\\Program Files\\app.exe", L"/x", L"a b"}},
    {"EvenBackslashesBeforeQuote", L"app \"C:\\dir\\\\\"", {L"app", L"C:\\dir\\"}},
    {"OddBackslashEscapesQuote", L"app \"C:\\dir\\\"", {L"app", L"C:\\dir\""}},
    {"BackslashesWithoutQuote", L"app a\\\\b", {L"app", L"a\\\\b"}},
    {"EmptyQuotedArgument", L"app \"\"", {L"app", L""}},
    {"SwitchWithQuotedValue",
     L"ZELINPLG.EXE /SRCDIR=\"C:\\my plugins\" /INSTALL",
     {L"ZELINPLG.EXE", L"/SRCDIR=C:\\my plugins", L"/INSTALL"}},
    {"RunsOfBlanksAndTabs", L"app \t  a \t b\t", {L"app", L"a", L"b"}},
};
// argv[0] follows a rule of its own, seen in C30 to C41. Unquoted, it runs to the first blank or
// tab and keeps its quotes and backslashes as they are; quoted, it ends at the next quote, so in
// C36 "exe" is the program and arg" one" the next argument.
INSTANTIATE_TEST_SUITE_P(Consequences, SplitVectors, ::testing::ValuesIn(kConsequences),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty line is the one case in which the second parameter comes back as argv[0].
TEST(CommandLineToArgv, EmptyLineIsTheProgramPath) {
  EXPECT_EQ(CommandLineToArgv(L"", L"C:\\Tools\\zelinplg.exe"),
            std::vector<std::wstring>{L"C:\\Tools\\zelinplg.exe"});
}

// A leading blank ends an empty program name at once, as in C41, and the trailing blank adds no
// argument.
TEST(CommandLineToArgv, BlankLineHasAnEmptyProgram) {
  EXPECT_EQ(CommandLineToArgv(L" ", L"C:\\x.exe"), std::vector<std::wstring>{L""});
}

// Joining with BuildCommandLine and splitting again gives every argument back unchanged.
TEST(BuildCommandLine, RoundTripsAwkwardArguments) {
  // Each row is an argv to join and split again; the last row's empty program checks that argv[0],
  // split by its own rule, also survives quoting.
  const std::vector<std::vector<std::wstring>> cases = {
      {L"C:\\Program Files\\Vantix\\zelunnav.exe"},
      {L"app", L"", L"a b", L"\t", L"x\"y", L"\"", L"\"\"\"", L"tail\\"},
      {L"app", L"C:\\dir\\", L"C:\\dir with blank\\", L"a\\\\\"b", L"\\\\server\\share\\x"},
      {L"app", L"/SRCDIR=C:\\a b\\", L"line\nbreak", L"v\vtab", L"caf\u00e9 \u6f22\u5b57"},
      {L"app", L"  lead", L"trail  ", L"\\", L"\\\\", L"\\\"", L"\"\\"},
      {L"", L"first after an empty program"},
  };
  for (const auto& argv : cases) {
    // No program path is passed, so each row also relies on BuildCommandLine giving a non-empty
    // line.
    std::wstring line = BuildCommandLine(argv);
    EXPECT_EQ(CommandLineToArgv(line), argv) << text::ToUtf8(line);
  }
}

TEST(BuildCommandLine, LeavesPlainArgumentsAlone) {
  // Arguments with no blank are joined as they are, one blank apart; only the ones with a blank
  // get quotes.
  EXPECT_EQ(BuildCommandLine({L"REGEDIT.EXE", L"/S", L"C:\\x\\a.reg"}), L"REGEDIT.EXE /S C:\\x\\a.reg");
  EXPECT_EQ(BuildCommandLine({L"C:\\Program Files\\a.exe", L"a b"}), L"\"C:\\Program Files\\a.exe\" \"a b\"");
}

// Inside the added quotes, backslashes stay single unless a quote follows them.
TEST(QuoteArgument, DoublesOnlyBackslashesThatPrecedeAQuote) {
  EXPECT_EQ(QuoteArgument(L"a\\b c"), L"\"a\\b c\"");
  // The backslash stays single because a blank, not the closing quote, comes after it.
  EXPECT_EQ(QuoteArgument(L"dir\\ "), L"\"dir\\ \"");
  // Only the final backslash is doubled, so the splitter sees an even run before the closing quote
  // and ends the argument there.
  EXPECT_EQ(QuoteArgument(L"end\\ x\\"), L"\"end\\ x\\\\\"");
  // One backslash before an inner quote becomes three, doubled and then one more to escape the
  // quote; the closing quote follows the quote with no backslash before it.
  EXPECT_EQ(QuoteArgument(L"q\\\""), L"\"q\\\\\\\"\"");
}

} // namespace
} // namespace zel::platform
