// The reg and regedit programs as a shell runs them: a fresh machine root in ZELINPLG_ROOT, the
// output layout and exit codes of each operation, questions answered (or not) on standard input.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/RegTestSupport.h"

namespace zel::regtest {
namespace {

namespace fs = std::filesystem;

using test::ReadHostFile;
using test::WriteHostFile;

// Each test gets its own machine root and working directory, so no registry.db or file is shared
// between tests.
class RegTool : public ::testing::Test {
protected:
  TempDir root; // the machine root of the programs
  TempDir work; // the shell's directory: files to import, export, and the captured output

  // Runs ZEL_BIN_DIR/program with `args` in `work`, `input` on standard input.
  Result Run(const std::string& program, const std::vector<std::string>& args,
             const std::string& input = "") {
    return RunTool(root, work, program, args, input);
  }
  Result Reg(const std::vector<std::string>& args, const std::string& input = "") {
    return Run("reg", args, input);
  }
  Result Regedit(const std::vector<std::string>& args) { return Run("regedit", args); }

  // Writes the text byte for byte into the working directory, where the programs look for files to
  // import.
  void File(const std::string& name, const std::string& text) {
    WriteHostFile(fs::path(work.Path()) / name, text);
  }
  std::string WorkFile(const std::string& name) { return ReadHostFile(fs::path(work.Path()) / name); }
};

// Printed on standard output after a successful operation, with its line end.
constexpr const char* kOk = "The operation completed successfully.\n";
// Printed on standard error, with exit code 1, for a key or value that does not exist.
constexpr const char* kNotFound =
    "ERROR: The system was unable to find the specified registry key or value.\n";

// Bytes is continued on a second line; Big is eight little-endian bytes that make 0x100; Where is
// single-byte text with its terminator. first is imported after Second and has no values.
const char* const kSample = "REGEDIT4\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Zel]\r\n"
                            "\"Name\"=\"Value\"\r\n"
                            "@=\"Default\"\r\n"
                            "\"Count\"=dword:00000017\r\n"
                            "\"Bytes\"=hex:aa,bb,\\\r\n"
                            "  cc\r\n"
                            "\"Paths\"=hex(7):61,00,62,00\r\n"
                            "\"Big\"=hex(b):00,01,00,00,00,00,00,00\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Zel\\Second]\r\n"
                            "\"Where\"=hex(2):25,54,45,4d,50,25,00\r\n"
                            "\r\n"
                            "[HKEY_CURRENT_USER\\Software\\Zel\\first]\r\n";

TEST_F(RegTool, ImportThenQueryShowsWhatTheFileHolds) {
  File("f.reg", kSample);
  Result import = Reg({"import", "f.reg"});
  EXPECT_EQ(import.exitCode, 0) << import.err;
  EXPECT_EQ(import.out, kOk);

  Result tree = Reg({"query", "HKCU\\Software\\Zel", "/s"});
  EXPECT_EQ(tree.exitCode, 0);
  // With /s, each key prints a blank line and its full name, then one line per value. Each value
  // line has a four-blank indent and four blanks between name, type and data. Values appear in
  // import order and the unnamed one as (Default). Binary is shown as uppercase hex with no
  // separators, a multi-string with \0 between parts, and a QWORD as hex. first comes before
  // Second although it was imported later.
  EXPECT_EQ(tree.out, "\n"
                      "HKEY_CURRENT_USER\\Software\\Zel\n"
                      "    Name    REG_SZ    Value\n"
                      "    (Default)    REG_SZ    Default\n"
                      "    Count    REG_DWORD    0x17\n"
                      "    Bytes    REG_BINARY    AABBCC\n"
                      "    Paths    REG_MULTI_SZ    a\\0b\n"
                      "    Big    REG_QWORD    0x100\n"
                      "\n"
                      "HKEY_CURRENT_USER\\Software\\Zel\\first\n"
                      "\n"
                      "HKEY_CURRENT_USER\\Software\\Zel\\Second\n"
                      "    Where    REG_EXPAND_SZ    %TEMP%\n"
                      "\n");

  Result one = Reg({"query", "HKEY_CURRENT_USER\\Software\\Zel"});
  EXPECT_EQ(one.exitCode, 0);
  // 34 characters cover the leading blank line, the 30-character key name, its line end and the
  // first two blanks of the indented value lines.
  EXPECT_EQ(one.out.substr(0, 34), "\nHKEY_CURRENT_USER\\Software\\Zel\n  ");
  // Without /s, the values are followed by a blank line and then the full names of the subkeys,
  // one per line, with no values of theirs.
  EXPECT_NE(one.out.find("    Big    REG_QWORD    0x100\n\n"
                         "HKEY_CURRENT_USER\\Software\\Zel\\first\n"
                         "HKEY_CURRENT_USER\\Software\\Zel\\Second\n"),
            std::string::npos)
      << one.out;
}

TEST_F(RegTool, QueryOfSingleValues) {
  File("f.reg", kSample);
  ASSERT_EQ(Reg({"import", "f.reg"}).exitCode, 0);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"query", "hkcu\\software\\zel", "/v", "COUNT"},
       0,
       "\nHKEY_CURRENT_USER\\software\\zel\n    Count    REG_DWORD    0x17\n\n",
       ""},
      {{"query", "HKCU\\Software\\Zel", "/ve"},
       0,
       "\nHKEY_CURRENT_USER\\Software\\Zel\n    (Default)    REG_SZ    Default\n\n",
       ""},
      {{"query", "HKCU\\Software\\Zel\\first", "/ve"},
       0,
       "\nHKEY_CURRENT_USER\\Software\\Zel\\first\n    (Default)    REG_SZ    (value not set)\n\n",
       ""},
      {{"query", "HKCU\\Software\\Zel", "/v", "where", "/s"},
       0,
       "\nHKEY_CURRENT_USER\\Software\\Zel\\Second\n    Where    REG_EXPAND_SZ    %TEMP%\n"
       "\nEnd of search: 1 match(es) found.\n",
       ""},
      {{"query", "HKCU\\Software\\Zel", "/v", "nothing"}, 1, "", kNotFound},
      {{"query", "HKCU\\Software\\Missing"}, 1, "", kNotFound},
      {{"query", "HKXX\\Software"}, 1, "", "ERROR: Invalid key name.\nType \"REG QUERY /?\" for usage.\n"},
      {{"query", "HKCU\\Software", "/v"},
       1,
       "",
       "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
      {{"query", "HKCU\\Software", "/v", "a", "/ve"},
       1,
       "",
       "ERROR: Invalid syntax.\nType \"REG QUERY /?\" for usage.\n"},
      {{"frobnicate"}, 1, "", "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
      {{}, 1, "", "ERROR: Invalid syntax.\nType \"REG /?\" for usage.\n"},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const auto& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    Result r = Reg(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(RegTool, AddWithEveryTypeAndNamesThatDifferOnlyInCase) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"/v", "Text", "/d", "C:\\dir"}, "    Text    REG_SZ    C:\\dir\n"},
      {{"/v", "Exp", "/t", "reg_expand_sz", "/d", "%TEMP%\\x"}, "    Exp    REG_EXPAND_SZ    %TEMP%\\x\n"},
      {{"/v", "Multi", "/t", "REG_MULTI_SZ", "/d", "a\\0b"}, "    Multi    REG_MULTI_SZ    a\\0b\n"},
      {{"/v", "Dec", "/t", "REG_DWORD", "/d", "23"}, "    Dec    REG_DWORD    0x17\n"},
      {{"/v", "Hex", "/t", "REG_DWORD", "/d", "0xFFFFFFFF"}, "    Hex    REG_DWORD    0xffffffff\n"},
      {{"/v", "Q", "/t", "REG_QWORD", "/d", "0x100000000"}, "    Q    REG_QWORD    0x100000000\n"},
      {{"/v", "Bin", "/t", "REG_BINARY", "/d", "00ff10"}, "    Bin    REG_BINARY    00FF10\n"},
      {{"/ve", "/d", "dflt"}, "    (Default)    REG_SZ    dflt\n"},
  };
  for (const Case& c : cases) {
    // All cases write to the same new key in turn, and none needs /f, because no value exists yet
    // to ask about.
    std::vector<std::string> args{"add", "HKLM\\Software\\Added"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Result r = Reg(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kOk);
  }
  Result all = Reg({"query", "HKEY_LOCAL_MACHINE\\SOFTWARE\\added"});
  std::string expected = "\nHKEY_LOCAL_MACHINE\\SOFTWARE\\added\n";
  for (const Case& c : cases) expected += c.line;
  // The query's path differs in case from the one added and prints as typed. The values come back
  // in the order they were added, each in its added form: the REG_DWORD in lowercase hex, the
  // REG_BINARY in uppercase.
  EXPECT_EQ(all.out, expected + "\n");

  // The same names in other cases reach the same key and value.
  Result again = Reg({"add", "hklm\\software\\ADDED", "/v", "TEXT", "/d", "other", "/f"});
  EXPECT_EQ(again.exitCode, 0);
  Result text = Reg({"query", "HKLM\\Software\\Added", "/v", "text"});
  EXPECT_EQ(text.out, "\nHKEY_LOCAL_MACHINE\\Software\\Added\n    Text    REG_SZ    other\n\n");
  EXPECT_NE(Reg({"query", "HKLM\\Software"}).out.find("\\Added\n"), std::string::npos);

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"/v", "d", "/t", "REG_DWORD", "/d", "0x100000000"},
        std::vector<std::string>{"/v", "d", "/t", "REG_DWORD", "/d", "12a"},
        std::vector<std::string>{"/v", "b", "/t", "REG_BINARY", "/d", "abc"},
        std::vector<std::string>{"/v", "t", "/t", "REG_FOO", "/d", "1"}}) {
    std::vector<std::string> args{"add", "HKLM\\Software\\Bad"};
    args.insert(args.end(), bad.begin(), bad.end());
    Result r = Reg(args);
    EXPECT_EQ(r.exitCode, 1) << bad[3];
    // rfind with start 0 returns 0 only when the text begins with "ERROR: ", so this is a
    // starts-with check.
    EXPECT_EQ(r.err.rfind("ERROR: ", 0), 0u) << r.err;
  }
  // A refused add creates no key either.
  EXPECT_EQ(Reg({"query", "HKLM\\Software\\Bad"}).exitCode, 1); // nothing was written
}

TEST_F(RegTool, OverwriteAndDeleteAskUnlessForced) {
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Ask", "/v", "v", "/d", "one"}).exitCode, 0);
  auto value = [this] { return Reg({"query", "HKCU\\Software\\Ask", "/v", "v"}).out; };

  // With empty standard input, the prompt is printed, the exit code is still 0 and the value stays
  // "one".
  Result noAnswer = Reg({"add", "HKCU\\Software\\Ask", "/v", "v", "/d", "two"});
  EXPECT_EQ(noAnswer.exitCode, 0);
  EXPECT_EQ(noAnswer.out.rfind("Value v exists, overwrite(Yes/No)? ", 0), 0u) << noAnswer.out;
  EXPECT_NE(value().find("one"), std::string::npos);

  // The input "maybe" and then "no" leave the value as it was.
  Result no = Reg({"add", "HKCU\\Software\\Ask", "/v", "v", "/d", "two"}, "maybe\nno\n");
  EXPECT_NE(value().find("one"), std::string::npos) << no.out;
  Result yes = Reg({"add", "HKCU\\Software\\Ask", "/v", "v", "/d", "two"}, "y\n");
  EXPECT_NE(yes.out.find(kOk), std::string::npos);
  EXPECT_NE(value().find("two"), std::string::npos);
  Result forced = Reg({"add", "HKCU\\Software\\Ask", "/v", "v", "/d", "three", "/f"});
  EXPECT_EQ(forced.out, kOk);
  EXPECT_NE(value().find("three"), std::string::npos);

  // Deleting a key without /f and with no answer keeps it.
  Result keep = Reg({"delete", "HKCU\\Software\\Ask"});
  EXPECT_EQ(keep.out.rfind("Delete the registry key HKEY_CURRENT_USER\\Software\\Ask (Yes/No)? ", 0), 0u);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Ask"}).exitCode, 0);
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\Ask", "/v", "missing", "/f"}).exitCode, 1);
  // /va removes every value of the key but leaves the key, as the queries below show.
  Result values = Reg({"delete", "HKCU\\Software\\Ask", "/va", "/f"});
  EXPECT_EQ(values.out, kOk);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Ask", "/v", "v"}).exitCode, 1);
  Result gone = Reg({"delete", "HKCU\\Software\\Ask"}, "yes\n");
  EXPECT_NE(gone.out.find(kOk), std::string::npos);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Ask"}).exitCode, 1);
  EXPECT_EQ(Reg({"delete", "HKCU\\Software\\Ask", "/f"}).err, kNotFound);
  // Deleting a root is refused even with /f.
  Result root = Reg({"delete", "HKCU", "/f"});
  EXPECT_EQ(root.exitCode, 1);
  EXPECT_EQ(root.err, "ERROR: Access is denied.\n");
}

TEST_F(RegTool, ExportWritesARegistryEditorFile) {
  File("f.reg", kSample);
  ASSERT_EQ(Reg({"import", "f.reg"}).exitCode, 0);
  Result r = Reg({"export", "HKCU\\Software\\Zel\\Second", "out.reg"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  std::wstring body = L"Windows Registry Editor Version 5.00\r\n\r\n"
                      L"[HKEY_CURRENT_USER\\Software\\Zel\\Second]\r\n"
                      L"\"Where\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n\r\n";
  Bytes utf16 = text::ToUtf16Le(body);
  // The export is UTF-16 little-endian with the FF FE mark. Where was imported from single-byte
  // text, so it is written as hex(2) with a zero byte after each character, terminator included.
  std::string expected = "\xFF\xFE" + std::string(utf16.begin(), utf16.end());
  EXPECT_EQ(WorkFile("out.reg"), expected);

  File("out.reg", "keep");
  // Answering "n" to the overwrite question still exits 0 and leaves the file untouched.
  Result declined = Reg({"export", "HKCU\\Software\\Zel", "out.reg"}, "n\n");
  EXPECT_EQ(declined.exitCode, 0);
  EXPECT_EQ(WorkFile("out.reg"), "keep");
  // /y overwrites without asking.
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Zel\\Second", "out.reg", "/y"}).exitCode, 0);
  EXPECT_EQ(WorkFile("out.reg"), expected);
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Nothing", "none.reg"}).err, kNotFound);
  // A missing key creates no file.
  EXPECT_FALSE(fs::exists(fs::path(work.Path()) / "none.reg"));

  // A path of the machine goes to the machine's drive.
  EXPECT_EQ(Reg({"export", "HKCU\\Software\\Zel\\Second", "C:\\second.reg"}).exitCode, 0);
  // C: names the drive_c directory under the machine root.
  EXPECT_EQ(ReadHostFile(fs::path(root.Path()) / "drive_c" / "second.reg"), expected);
}

TEST_F(RegTool, RegeditImportsAndRemovesKeys) {
  File("f.reg", kSample);
  // /S imports without printing anything on standard error.
  Result imported = Regedit({"/S", "f.reg"});
  EXPECT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Zel\\Second"}).exitCode, 0);

  // The removal form of a plug-in's file: "[-" before every key, in a UTF-16 file.
  std::wstring removal =
      L"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\SOFTWARE\\zel]\r\n";
  Bytes utf16 = text::ToUtf16Le(removal);
  File("g.reg", "\xFF\xFE" + std::string(utf16.begin(), utf16.end()));
  // "-s" in lower case with a dash is accepted too. The key named in other case goes with its
  // subkeys, and its parent stays.
  Result removed = Regedit({"-s", "g.reg"});
  EXPECT_EQ(removed.exitCode, 0) << removed.err;
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Zel"}).exitCode, 1);
  EXPECT_EQ(Reg({"query", "HKCU\\Software"}).exitCode, 0);
}

TEST_F(RegTool, RegeditReportsBadLinesAndGoesOn) {
  File("bad.reg", "REGEDIT4\n"
                  "[HKEY_CURRENT_USER\\Software\\Bad]\n"
                  "\"a\"=dword:xyz\n"
                  "garbage\n"
                  "\"b\"=\"kept\"\n");
  Result r = Regedit({"/S", "bad.reg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("bad.reg:3: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.reg:4: "), std::string::npos) << r.err;
  // b comes after both bad lines and is still imported.
  EXPECT_NE(Reg({"query", "HKCU\\Software\\Bad", "/v", "b"}).out.find("kept"), std::string::npos);

  File("text.txt", "just text\n");
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  } failures[] = {
      {{"/S", "missing.reg"}, "missing.reg"},
      {{"/S", "text.txt"}, "not a registry file"},
      {{"bad.reg"}, "regedit /S"},
      {{"/S"}, "usage"},
  };
  // A missing file, a file with no header, no /S, and /S with no file each exit 1, and standard
  // error names the case.
  for (const Case& c : failures) {
    Result f = Regedit(c.args);
    EXPECT_EQ(f.exitCode, 1) << c.errorPart;
    EXPECT_NE(f.err.find(c.errorPart), std::string::npos) << f.err;
  }
  Result import = Reg({"import", "text.txt"});
  // reg import fails on the same non-registry file with the fixed message below.
  EXPECT_EQ(import.exitCode, 1);
  EXPECT_EQ(import.err,
            "ERROR: The specified file is not a registry file. You can import only registry files.\n");
}

// Damage done to registry.db behind the programs' backs.
void RunSql(const std::string& db, const char* sql) {
  // A failed open ASSERT returns only from RunSql; the caller's test goes on.
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(handle);
}

// Moves what the write-ahead log holds into the file, then overwrites the file's last page with
// random bytes: with the values of ManyKeys, that is a page of values of the last keys.
void ScribbleLastPage(const std::string& db) {
  // TRUNCATE moves the write-ahead log's pages into the database file and empties the log, so the
  // page written below is one the programs will read, and file_size counts them all.
  RunSql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
  const auto size = fs::file_size(db);
  // The page size is fixed at 4096 here. The file must hold at least eight such pages before its
  // last one is overwritten.
  constexpr std::uintmax_t kPage = 4096;
  ASSERT_GE(size, 8 * kPage);
  // A fixed seed writes the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::string page(kPage, '\0');
  for (char& c : page) c = static_cast<char>(random());
  std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(size - kPage));
  file.write(page.data(), static_cast<std::streamsize>(page.size()));
}

// 120 keys, Key1000 to Key1119, each with a 200-character Name value of one letter: i % 26 makes
// Key1000 'a', Key1025 'z' and Key1026 'a' again.
std::string ManyKeys() {
  std::string text = "REGEDIT4\r\n\r\n";
  for (int i = 0; i < 120; ++i) {
    text += "[HKEY_CURRENT_USER\\Software\\Many\\Key" + std::to_string(1000 + i) + "]\r\n";
    text += "\"Name\"=\"" + std::string(200, static_cast<char>('a' + i % 26)) + "\"\r\n\r\n";
  }
  return text;
}

// Whatever the damage, a listing that meets it ends with an error and exit code 1: never a
// shortened listing that looks complete.
TEST_F(RegTool, ADamagedDatabaseFailsEveryCommandThatMeetsTheDamage) {
  using Args = std::vector<std::string>;
  const Args tree = {"query", "HKCU\\Software\\Many", "/s"};
  const Args search = {"query", "HKCU\\Software\\Many", "/v", "Name", "/s"};
  const Args exported = {"export", "HKCU\\Software\\Many", "out.reg", "/y"};
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> apply;
    std::vector<Args> commands; // each reaches the damage
  };
  // Dropping the values table breaks even a single-key query. The scribbled page is met only by
  // commands that read the whole tree.
  const Damage damages[] = {
      {"values table dropped",
       [](const std::string& db) { RunSql(db, "DROP TABLE vals"); },
       {{"query", "HKCU\\Software\\Many\\Key1000"}, tree, search, exported}},
      {"last page scribbled", [](const std::string& db) { ScribbleLastPage(db); }, {tree, search, exported}},
  };
  for (const Damage& damage : damages) {
    for (const Args& args : damage.commands) {
      SCOPED_TRACE(testing::Message() << damage.what << ": reg " << args[0] << " " << args.back());
      // Every pairing of damage and command starts from an empty root, so earlier damage cannot
      // carry over.
      fs::remove_all(root.Path());
      fs::create_directories(root.Path());
      File("many.reg", ManyKeys());
      ASSERT_EQ(Reg({"import", "many.reg"}).exitCode, 0);
      // The command succeeds before the damage, so a failure afterwards comes from the damage
      // alone.
      ASSERT_EQ(Reg(args).exitCode, 0);
      damage.apply(root.Path() + "/registry.db");
      Result r = Reg(args);
      EXPECT_EQ(r.exitCode, 1) << r.out;
      EXPECT_NE(r.err.find("ERROR: "), std::string::npos) << r.err;
      // "End of search" marks a listing as complete, so it must not appear.
      EXPECT_EQ(r.out.find("End of search"), std::string::npos) << r.out;
    }
  }
}

// A registry.db of 0 bytes is a registry that lost everything, not a place for a new one.
TEST_F(RegTool, AnEmptyRegistryFileIsReportedAndKept) {
  // An empty registry.db makes query and add exit 1 with a message naming the file and the word
  // "empty".
  WriteHostFile(fs::path(root.Path()) / "registry.db", "");
  for (const std::vector<std::string>& args : {std::vector<std::string>{"query", "HKCU\\Software"},
                                               std::vector<std::string>{"add", "HKCU\\Software\\X", "/f"}}) {
    Result r = Reg(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("registry.db"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Regedit({"/S", "nothing.reg"}).exitCode, 1);
  // The file is still 0 bytes afterwards, so no command replaced it with a new database.
  EXPECT_EQ(fs::file_size(fs::path(root.Path()) / "registry.db"), 0u);
}

// reg add creates the key, then sets the value; when the value is refused, the keys it created
// for it are gone again, and a key that was there before stays.
TEST_F(RegTool, AFailedAddLeavesNoKeyBehind) {
  // Before exists ahead of time, so the test can tell keys that were there already from keys the
  // failed add created.
  ASSERT_EQ(Reg({"add", "HKCU\\Software\\Before", "/f"}).exitCode, 0);
  const std::string tooLong(16384, 'v'); // one character past the longest value name
  // New and Deeper would be created for the value. After the refusal, Before must list neither.
  Result r = Reg({"add", "HKCU\\Software\\Before\\New\\Deeper", "/v", tooLong, "/d", "x", "/f"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "ERROR: The parameter is incorrect.\n");
  Result after = Reg({"query", "HKCU\\Software\\Before"});
  EXPECT_EQ(after.exitCode, 0) << after.err;
  // A key with no values and no subkeys prints as a blank line, its name and another blank line.
  EXPECT_EQ(after.out, "\nHKEY_CURRENT_USER\\Software\\Before\n\n");

  // When the refused value is on a key that already exists, that key stays.
  Result existing = Reg({"add", "HKCU\\Software\\Before", "/v", tooLong, "/d", "x", "/f"});
  EXPECT_EQ(existing.exitCode, 1);
  EXPECT_EQ(Reg({"query", "HKCU\\Software\\Before"}).exitCode, 0);
}

TEST_F(RegTool, AnUnusableRegistryDatabaseIsAClearErrorNotACrash) {
  // 4096 'x' bytes, a file that is not a database.
  const std::string garbage(4096, 'x');
  WriteHostFile(fs::path(root.Path()) / "registry.db", garbage);
  File("f.reg", kSample);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"query", "HKCU\\Software"}, std::vector<std::string>{"import", "f.reg"},
        std::vector<std::string>{"add", "HKCU\\Software\\X", "/f"}}) {
    // Each command exits 1 with an "ERROR: " line naming registry.db.
    Result r = Reg(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_NE(r.err.find("registry.db"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("ERROR: "), std::string::npos) << r.err;
  }
  Result r = Regedit({"/S", "f.reg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("registry.db"), std::string::npos) << r.err;
  // The file is left byte for byte as it was; none of the commands replaced or rebuilt it.
  EXPECT_EQ(ReadHostFile(fs::path(root.Path()) / "registry.db"), garbage);
}

} // namespace
} // namespace zel::regtest
