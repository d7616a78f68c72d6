// The registry calls of the platform interface, run for each back end on a registry of its own:
// name rules, enumeration order, error codes, deletion, transactions. Last, what the POSIX back
// end's registry.db alone promises besides: concurrent writers and an unusable database.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/platform/ContractMachine.h"
#if !defined(_WIN32)
#include "platform/posix/CallCounters.h"
#include "platform/posix/PosixPlatform.h"
#include "platform/posix/RegistryStore.h"
#endif

namespace zel::platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Builds string-value data: the bytes text::ToUtf16Le gives for s, then two zero bytes as the
// terminator a string value carries. An empty s gives just those two bytes.
Bytes Sz(const std::wstring& s) {
  Bytes b = text::ToUtf16Le(s);
  b.push_back(0);
  b.push_back(0);
  return b;
}

// Lays v out as four bytes, lowest first: Dword(7) is 07 00 00 00, and Dword(0x01020304) is 04 03
// 02 01. Each cast keeps only the low eight bits of the shifted value.
Bytes Dword(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
          static_cast<std::uint8_t>(v >> 24)};
}

// The helpers of both fixtures below, over the platform each one tests.
RegKey CreateKey(Platform& sys, const std::wstring& path, RegKey parent) {
  // Starts at 0, so a handle left unset shows as 0. A failing create is recorded as a non-fatal
  // failure naming the path, and the test goes on. The caller closes the handle it gets back.
  RegKey key = 0;
  EXPECT_EQ(sys.regCreateKey(parent, path, kKeyAllAccess, key, nullptr), 0u) << text::ToUtf8(path);
  return key;
}
// Asks for index 0, 1, 2 and so on until a call answers non-zero. kNoMoreItems or any other error
// ends the list, so the names come in the order the back end enumerates them.
std::vector<std::wstring> SubkeyNames(Platform& sys, RegKey key) {
  std::vector<std::wstring> names;
  std::wstring name;
  for (std::uint32_t i = 0; sys.regEnumKey(key, i, name) == 0; ++i) names.push_back(name);
  return names;
}
// Enumerates values the same way as SubkeyNames. Each value's type and data are fetched into
// shared locals and dropped; only the names are kept.
std::vector<std::wstring> ValueNames(Platform& sys, RegKey key) {
  std::vector<std::wstring> names;
  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  for (std::uint32_t i = 0; sys.regEnumValue(key, i, name, type, data) == 0; ++i) names.push_back(name);
  return names;
}

// Runs each test once per back end in the list, on a machine made fresh for that test. P() is the
// platform under test. Other() is a second platform over the same registry, which the enumeration
// and transaction tests use as another connection.
class RegistryContract : public ::testing::TestWithParam<zel::test::ContractBackend> {
protected:
  // Runs before every test, so no key or value from one test is seen by the next.
  void SetUp() override { machine_ = GetParam().make(); }
  Platform& P() { return machine_->Sys(); }
  Platform& Other() { return machine_->Other(); }
  // When this answers true, the back end is exempt from the check for that call and input, and the
  // test skips it.
  bool LeavesOut(std::string_view call, std::wstring_view input) {
    return zel::test::LeavesOut(*machine_, call, input);
  }
  std::unique_ptr<zel::test::ContractMachine> machine_;

  // Keys made through this helper land under HKEY_CURRENT_USER unless the test names another
  // parent.
  RegKey Create(const std::wstring& path, RegKey parent = kHkeyCurrentUser) {
    return CreateKey(P(), path, parent);
  }
  ErrorCode Open(const std::wstring& path, std::uint32_t access, RegKey& key,
                 RegKey parent = kHkeyCurrentUser) {
    return P().regOpenKey(parent, path, access, key);
  }
  std::vector<std::wstring> Subkeys(RegKey key) { return SubkeyNames(P(), key); }
  std::vector<std::wstring> Values(RegKey key) { return ValueNames(P(), key); }
};

// The second create differs in case and ends in a backslash, yet it must find the key the first
// one made. A value set under another case must replace the first value but keep its first
// spelling.
TEST_P(RegistryContract, NamesAreCaseInsensitiveAndKeepTheirFirstCase) {
  RegKey key = Create(L"Software\\MixedCase");
  // Starts true, so the EXPECT_FALSE below proves the call itself wrote false.
  bool created = true;
  RegKey again = 0;
  ASSERT_EQ(P().regCreateKey(kHkeyCurrentUser, L"SOFTWARE\\mixedcase\\", kKeyAllAccess, again, &created), 0u);
  EXPECT_FALSE(created);

  ASSERT_EQ(P().regSetValue(key, L"ValueName", kRegSz, Sz(L"first")), 0u);
  // Goes through the second handle and a differently cased name. It must replace the REG_SZ set
  // through the first handle: one value remains, as the Values check shows.
  ASSERT_EQ(P().regSetValue(again, L"VALUENAME", kRegDword, Dword(7)), 0u);
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_EQ(P().regQueryValue(key, L"valuename", type, data), 0u);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(data, Dword(7));
  EXPECT_EQ(Values(key), std::vector<std::wstring>{L"ValueName"});

  RegKey software = 0;
  ASSERT_EQ(Open(L"software", kKeyRead, software), 0u);
  EXPECT_EQ(Subkeys(software), std::vector<std::wstring>{L"MixedCase"});
  // All three handles, including the two that name one key, must close with 0.
  for (RegKey k : {key, again, software}) EXPECT_EQ(P().regCloseKey(k), 0u);
}

TEST_P(RegistryContract, SubkeysSortByUpperCaseOrdinalRegardlessOfCreationOrder) {
  RegKey parent = Create(L"Sorted");
  // '_' sorts after the letters once they are upper-cased (0x5F > 0x5A), before them in lower case.
  for (const wchar_t* name : {L"zeta", L"_under", L"Beta", L"alpha", L"beta2", L"\u00e4rger", L"B"})
    EXPECT_EQ(P().regCloseKey(Create(name, parent)), 0u);
  // Traced on the upper-cased names ALPHA, B, BETA, BETA2, ZETA, _UNDER, ÄRGER, ordered by code
  // unit. B comes before BETA as its prefix, '_' (0x5F) comes after 'Z', and Ä (0xC4) comes after
  // all ASCII letters.
  std::vector<std::wstring> expected{L"alpha", L"B", L"Beta", L"beta2", L"zeta", L"_under", L"\u00e4rger"};
  if (!LeavesOut("regEnumKey", L"(order)")) {
    EXPECT_EQ(Subkeys(parent), expected);
  }
  std::wstring name;
  // Seven subkeys were made, so index 7 is one past the last.
  EXPECT_EQ(P().regEnumKey(parent, 7, name), err::kNoMoreItems);
}

TEST_P(RegistryContract, ValuesEnumerateInCreationOrderAndKeepTheirPlaceWhenOverwritten) {
  if (LeavesOut("regEnumValue", L"(order)")) return;
  RegKey key = Create(L"Ordered");
  for (const wchar_t* name : {L"Value 2", L"Value 1", L"", L"a"})
    ASSERT_EQ(P().regSetValue(key, name, kRegSz, Sz(L"x")), 0u);
  // "value 2" differs only in case from "Value 2", so this overwrites it in place. The name keeps
  // its first position and first spelling, while type and data change.
  ASSERT_EQ(P().regSetValue(key, L"value 2", kRegBinary, Bytes{1, 2}), 0u);
  EXPECT_EQ(Values(key), (std::vector<std::wstring>{L"Value 2", L"Value 1", L"", L"a"}));

  // Deleting and setting again is not an overwrite: "Value 1" moves to the end of the order.
  ASSERT_EQ(P().regDeleteValue(key, L"VALUE 1"), 0u);
  ASSERT_EQ(P().regSetValue(key, L"Value 1", kRegSz, Sz(L"back")), 0u);
  EXPECT_EQ(Values(key), (std::vector<std::wstring>{L"Value 2", L"", L"a", L"Value 1"}));

  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  // Index 0 is still "Value 2", now with the binary type and bytes of the overwrite.
  ASSERT_EQ(P().regEnumValue(key, 0, name, type, data), 0u);
  EXPECT_EQ(type, kRegBinary);
  EXPECT_EQ(data, (Bytes{1, 2}));
  // Four values, so index 4 is past the end.
  EXPECT_EQ(P().regEnumValue(key, 4, name, type, data), err::kNoMoreItems);
}

// The type and bytes are never checked against each other. Eight bytes under a DWORD type, an
// empty string without a terminator, a type no constant names, and all-zero binary must each come
// back unchanged.
TEST_P(RegistryContract, DataIsStoredAsGiven) {
  RegKey key = Create(L"Data");
  const Bytes eight{1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const wchar_t* name;
    std::uint32_t type;
    Bytes data;
  } cases[] = {{L"dword8", kRegDword, eight},
               {L"empty", kRegSz, {}},
               {L"odd", 0xABCD, {0xFF}},
               {L"nul", kRegBinary, {0, 0, 0}}};
  for (const auto& c : cases) ASSERT_EQ(P().regSetValue(key, c.name, c.type, c.data), 0u);
  for (const auto& c : cases) {
    std::uint32_t type = 0;
    // Starts non-empty, so the checks prove a query replaces the buffer. For "empty" the 9 must be
    // gone, not kept.
    Bytes data{9};
    ASSERT_EQ(P().regQueryValue(key, c.name, type, data), 0u);
    EXPECT_EQ(type, c.type) << text::ToUtf8(c.name);
    EXPECT_EQ(data, c.data) << text::ToUtf8(c.name);
  }
}

TEST_P(RegistryContract, KeyNameSyntax) {
  // The trailing backslash is accepted, and the forward slashes, even doubled, split nothing. Only
  // backslash separates key names.
  RegKey key = Create(L"https://example.org\\a\\"); // '/' is an ordinary character
  RegKey parent = 0;
  // Opening the text before the first backslash finds the parent, with exactly one subkey "a"
  // below it.
  ASSERT_EQ(Open(L"https://example.org", kKeyRead, parent), 0u);
  EXPECT_EQ(Subkeys(parent), std::vector<std::wstring>{L"a"});
  // A backslash inside a value name is kept as a character, not taken as a path.
  ASSERT_EQ(P().regSetValue(key, L"with\\backslash", kRegSz, Sz(L"v")), 0u);
  EXPECT_EQ(Values(key), std::vector<std::wstring>{L"with\\backslash"});

  struct Case {
    std::wstring path;
    ErrorCode create;
  } cases[] = {{std::wstring(255, L'k'), 0},
               {std::wstring(256, L'k'), err::kInvalidParameter},
               {L"\\leading", err::kBadPathname},
               {L"double\\\\slash", err::kBadPathname}};
  // A component of 255 characters is accepted and one of 256 is an invalid parameter. A leading
  // backslash or an empty component between two backslashes is a bad pathname.
  for (const auto& c : cases) {
    // The 256-character name is reported to LeavesOut by a description rather than by itself.
    if (LeavesOut("regCreateKey", c.path.size() > 255 ? L"a name of 256 characters" : c.path)) continue;
    RegKey k = 0;
    EXPECT_EQ(P().regCreateKey(kHkeyCurrentUser, c.path, kKeyAllAccess, k, nullptr), c.create)
        << c.path.size();
  }
  // Value names have their own limit: 16384 characters are refused, and one fewer is accepted.
  EXPECT_EQ(P().regSetValue(key, std::wstring(16384, L'v'), kRegSz, Sz(L"")), err::kInvalidParameter);
  EXPECT_EQ(P().regSetValue(key, std::wstring(16383, L'v'), kRegSz, Sz(L"")), 0u);
}

TEST_P(RegistryContract, ErrorCodes) {
  RegKey key = Create(L"Codes\\Child");
  RegKey k = 0;
  std::uint32_t type = 0;
  Bytes data;
  std::wstring name;
  EXPECT_EQ(Open(L"Codes\\Missing", kKeyRead, k), err::kFileNotFound);
  // A missing key earlier in the path gives the same answer as a missing last component.
  EXPECT_EQ(Open(L"Missing\\Child", kKeyRead, k), err::kFileNotFound);
  EXPECT_EQ(P().regQueryValue(key, L"nothing", type, data), err::kFileNotFound);
  EXPECT_EQ(P().regDeleteValue(key, L"nothing"), err::kFileNotFound);
  EXPECT_EQ(P().regDeleteKey(kHkeyCurrentUser, L"Codes\\Missing"), err::kFileNotFound);
  EXPECT_EQ(P().regDeleteTree(kHkeyCurrentUser, L"Codes\\Missing"), err::kFileNotFound);
  // Codes still holds Child, so a plain delete is refused with access denied. The open that
  // follows shows Codes survived.
  EXPECT_EQ(P().regDeleteKey(kHkeyCurrentUser, L"Codes"), err::kAccessDenied); // has a subkey
  EXPECT_EQ(Open(L"Codes", kKeyRead, k), 0u);
  // An arbitrary number used as a handle is refused by both open and close.
  EXPECT_EQ(P().regOpenKey(0x12345, L"", kKeyRead, k), err::kInvalidHandle);
  if (!LeavesOut("regOpenKey", L"HKEY_USERS\\.DEFAULT")) {
    // HKEY_USERS is not a usable root in this contract; even its .DEFAULT key reports an invalid
    // handle.
    EXPECT_EQ(P().regOpenKey(kHkeyUsers, L".DEFAULT", kKeyRead, k), err::kInvalidHandle);
  }
  EXPECT_EQ(P().regCloseKey(0x12345), err::kInvalidHandle);
  // An empty subkey name with a predefined root names the hive root itself, which may not be
  // deleted.
  EXPECT_EQ(P().regDeleteKey(kHkeyCurrentUser, L""), err::kAccessDenied); // a hive root
  if (!LeavesOut("regDeleteTree", L"HKEY_LOCAL_MACHINE")) {
    EXPECT_EQ(P().regDeleteTree(kHkeyLocalMachine, L""), err::kAccessDenied);
    RegKey hive = 0;
    // An empty path opens a handle to the HKEY_CURRENT_USER root itself. Deleting the tree through
    // that handle is refused just as through the predefined root.
    ASSERT_EQ(Open(L"", kKeyAllAccess, hive), 0u);
    EXPECT_EQ(P().regDeleteTree(hive, L""), err::kAccessDenied);
  }
}

TEST_P(RegistryContract, AccessMaskOfTheHandleIsEnforced) {
  // The handle is closed at once; only the subkey's existence under Access matters below.
  EXPECT_EQ(P().regCloseKey(Create(L"Access\\Sub")), 0u);
  RegKey read = 0, query = 0;
  ASSERT_EQ(Open(L"Access", kKeyRead, read), 0u);
  ASSERT_EQ(Open(L"Access", kKeyQueryValue, query), 0u);
  std::uint32_t type = 0;
  Bytes data;
  std::wstring name;
  RegKey k = 0;
  // A key opened with kKeyRead can enumerate but cannot change values.
  EXPECT_EQ(P().regSetValue(read, L"v", kRegSz, Sz(L"x")), err::kAccessDenied);
  EXPECT_EQ(P().regDeleteValue(read, L"v"), err::kAccessDenied);
  if (!LeavesOut("regCreateKey", L"(below a key opened to read)")) {
    EXPECT_EQ(P().regCreateKey(read, L"New", kKeyAllAccess, k, nullptr), err::kAccessDenied);
  }
  if (!LeavesOut("regDeleteKey", L"")) {
    EXPECT_EQ(P().regDeleteKey(read, L""), err::kAccessDenied); // it has a subkey
  }
  EXPECT_EQ(P().regEnumKey(read, 0, name), 0u);
  // A handle opened only to query values may not enumerate subkeys. It may still query, and its
  // query gets file-not-found because v was never set.
  EXPECT_EQ(P().regEnumKey(query, 0, name), err::kAccessDenied);
  EXPECT_EQ(P().regQueryValue(query, L"v", type, data), err::kFileNotFound);
  // Deleting a subkey does not depend on the rights of the handle it is named through.
  EXPECT_EQ(P().regDeleteKey(read, L"Sub"), 0u);
  // Sub really is gone after being deleted through the read-only handle.
  EXPECT_EQ(Open(L"Access\\Sub", kKeyRead, k), err::kFileNotFound);
}

TEST_P(RegistryContract, AHandleToADeletedKeyReports1018) {
  RegKey key = Create(L"Gone\\Leaf");
  ASSERT_EQ(P().regSetValue(key, L"v", kRegSz, Sz(L"x")), 0u);
  // Deletes the whole tree while key, a handle to Gone\Leaf, is still open. That handle stays
  // closable, but every other use must answer kKeyDeleted.
  ASSERT_EQ(P().regDeleteTree(kHkeyCurrentUser, L"Gone"), 0u);
  std::uint32_t type = 0;
  Bytes data;
  std::wstring name;
  RegKey k = 0;
  EXPECT_EQ(P().regQueryValue(key, L"v", type, data), err::kKeyDeleted);
  EXPECT_EQ(P().regSetValue(key, L"v", kRegSz, Sz(L"x")), err::kKeyDeleted);
  EXPECT_EQ(P().regEnumValue(key, 0, name, type, data), err::kKeyDeleted);
  EXPECT_EQ(P().regEnumKey(key, 0, name), err::kKeyDeleted);
  EXPECT_EQ(P().regCreateKey(key, L"x", kKeyAllAccess, k, nullptr), err::kKeyDeleted);
  // A key of the same name created again is a different key.
  EXPECT_EQ(P().regCloseKey(Create(L"Gone\\Leaf")), 0u);
  // The old handle is not rebound to the re-created key of the same name; it still answers
  // kKeyDeleted.
  EXPECT_EQ(P().regQueryValue(key, L"v", type, data), err::kKeyDeleted);
  // Closing a handle to a deleted key still succeeds.
  EXPECT_EQ(P().regCloseKey(key), 0u);
}

TEST_P(RegistryContract, DeleteKeyAndDeleteTree) {
  // Builds T with A (holding A1 and A2\Deep) and B, each key holding a value v set to its own
  // path.
  for (const wchar_t* path : {L"T\\A\\A1", L"T\\A\\A2\\Deep", L"T\\B"}) {
    RegKey k = Create(path);
    ASSERT_EQ(P().regSetValue(k, L"v", kRegSz, Sz(path)), 0u);
    EXPECT_EQ(P().regCloseKey(k), 0u);
  }
  // A plain delete of a leaf that holds a value works, with the name matched regardless of case.
  EXPECT_EQ(P().regDeleteKey(kHkeyCurrentUser, L"t\\b"), 0u);
  // DeleteTree removes A with both its subtrees and their values, so T is left empty.
  EXPECT_EQ(P().regDeleteTree(kHkeyCurrentUser, L"T\\a"), 0u);
  RegKey t = 0;
  ASSERT_EQ(Open(L"T", kKeyRead, t), 0u);
  EXPECT_TRUE(Subkeys(t).empty());
  // Nothing of the deleted tree survives, not even where a name is reused.
  RegKey again = Create(L"T\\A\\A2\\Deep");
  EXPECT_TRUE(Values(again).empty());

  // "" names the key of the handle itself.
  RegKey k = 0;
  if (!LeavesOut("regDeleteTree", L"")) {
    // With "" the handle's own key is deleted: the key of again, which is T\A\A2\Deep.
    EXPECT_EQ(P().regDeleteTree(again, L""), 0u);
    EXPECT_EQ(Open(L"T\\A\\A2\\Deep", kKeyRead, k), err::kFileNotFound);
  }
  RegKey leaf = Create(L"T\\Leaf");
  if (!LeavesOut("regDeleteKey", L"")) {
    EXPECT_EQ(P().regDeleteKey(leaf, L""), 0u);
    EXPECT_EQ(Open(L"T\\Leaf", kKeyRead, k), err::kFileNotFound);
  }
}

// Several processes write into the same key at the same time, each with its own platform
// instance; every value and every subkey of every writer must be there afterwards.
// Enumeration continues from where the last call stopped; a change in between, made through
// another handle or by another connection (another process), must give what counting from the
// start gives, as it would on Windows.
TEST_P(RegistryContract, EnumerationSeesAChangeMadeBetweenTwoCalls) {
  // Runs twice: once where a second handle in this process makes the change, once where another
  // connection does.
  struct Case {
    const char* name;
    bool otherConnection;
  };
  for (const Case c : {Case{"same process", false}, Case{"other connection", true}}) {
    SCOPED_TRACE(c.name);
    (void)P().regDeleteTree(kHkeyCurrentUser, L"Enum"); // may not exist yet
    RegKey key = Create(L"Enum");
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"}) {
      EXPECT_EQ(P().regCloseKey(Create(std::wstring(L"Enum\\") + name)), 0u);
      EXPECT_EQ(P().regSetValue(key, name, kRegDword, Dword(1)), 0u);
    }
    std::wstring name;
    std::uint32_t type = 0;
    Bytes data;
    // Reads indices 0 and 1 (a and b) of both lists, so an enumeration cursor would now stand at
    // 2.
    for (std::uint32_t i = 0; i < 2; ++i) {
      ASSERT_EQ(P().regEnumKey(key, i, name), 0u);
      ASSERT_EQ(P().regEnumValue(key, i, name, type, data), 0u);
    }
    Platform& writer = c.otherConnection ? Other() : P();
    RegKey second = 0;
    ASSERT_EQ(writer.regOpenKey(kHkeyCurrentUser, L"Enum", kKeyAllAccess, second), 0u);
    // Removes subkey a and value a, leaving b, c, d. Counted from the start, index 2 is now d; a
    // cursor that just continued would give c.
    EXPECT_EQ(writer.regDeleteKey(second, L"a"), 0u);
    EXPECT_EQ(writer.regDeleteValue(second, L"a"), 0u);
    EXPECT_EQ(writer.regCloseKey(second), 0u);
    ASSERT_EQ(P().regEnumKey(key, 2, name), 0u);
    EXPECT_EQ(name, L"d");
    ASSERT_EQ(P().regEnumValue(key, 2, name, type, data), 0u);
    EXPECT_EQ(name, L"d");
    // Three subkeys remain, so index 3 is past the end.
    EXPECT_EQ(P().regEnumKey(key, 3, name), err::kNoMoreItems);
    EXPECT_EQ(P().regCloseKey(key), 0u);
  }
}

// A long walk gives every name once, in order, whatever the cursor does.
TEST_P(RegistryContract, EnumerationOfManyNamesListsEachOnceInOrder) {
  if (LeavesOut("regEnumValue", L"(order)")) return;
  RegKey key = Create(L"Many");
  for (int i = 0; i < 300; ++i) {
    wchar_t name[8];
    // Makes names n299 down to n000 in that order, so values[i] is n(299-i) while sorted
    // subkeys[j] is n(j). For example, i = 0 gives n299, the first value and the last subkey. Five
    // characters plus the terminator fit the 8-character buffer.
    std::swprintf(name, 8, L"n%03d", 299 - i);
    EXPECT_EQ(P().regSetValue(key, name, kRegDword, Dword(static_cast<std::uint32_t>(i))), 0u);
    EXPECT_EQ(P().regCloseKey(Create(std::wstring(L"Many\\") + name)), 0u);
  }
  const std::vector<std::wstring> values = Values(key), subkeys = Subkeys(key);
  ASSERT_EQ(values.size(), 300u);
  ASSERT_EQ(subkeys.size(), 300u);
  for (std::size_t i = 0; i < 300; ++i) {
    EXPECT_EQ(values[i], subkeys[299 - i]); // values in creation order, subkeys sorted
    if (i > 0) {
      // Strictly increasing, so no subkey name appears twice.
      EXPECT_LT(subkeys[i - 1], subkeys[i]);
    }
  }
  // Starting again, or asking for an index out of turn, counts from the start.
  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  // Jumps to index 5 out of turn, then asks for 0 twice and 7 out of turn. Each answer must equal
  // the full walk's entry at that index.
  ASSERT_EQ(P().regEnumValue(key, 5, name, type, data), 0u);
  EXPECT_EQ(name, values[5]);
  ASSERT_EQ(P().regEnumValue(key, 0, name, type, data), 0u);
  EXPECT_EQ(name, values[0]);
  ASSERT_EQ(P().regEnumValue(key, 0, name, type, data), 0u);
  EXPECT_EQ(name, values[0]);
  ASSERT_EQ(P().regEnumKey(key, 7, name), 0u);
  EXPECT_EQ(name, subkeys[7]);
}

TEST_P(RegistryContract, ATransactionIsSeenWholeAtItsCommitOrNotAtAll) {
  if (LeavesOut("regBeginTransaction", L"")) return;
  Platform& other = Other();
  // The other connection only reads: the hive is there before the transaction holds the registry.
  EXPECT_EQ(P().regCloseKey(Create(L"Before")), 0u);
  for (const bool commit : {false, true}) {
    SCOPED_TRACE(commit ? "commit" : "roll back");
    // The second begin, while one transaction is open, is refused: transactions do not nest.
    ASSERT_EQ(P().regBeginTransaction(), 0u);
    EXPECT_EQ(P().regBeginTransaction(), err::kInvalidFunction);
    RegKey key = Create(L"Tx");
    EXPECT_EQ(P().regSetValue(key, L"one", kRegDword, Dword(1)), 0u);
    // A call that fails inside leaves the transaction and its other writes as they are.
    EXPECT_EQ(P().regDeleteValue(key, L"missing"), err::kFileNotFound);
    EXPECT_EQ(P().regSetValue(key, L"two", kRegDword, Dword(2)), 0u);
    EXPECT_EQ(Values(key), (std::vector<std::wstring>{L"one", L"two"})); // this process sees them
    RegKey seen = 0;
    // Before the end, the other connection must not find the key made inside the transaction.
    EXPECT_EQ(other.regOpenKey(kHkeyCurrentUser, L"Tx", kKeyRead, seen), err::kFileNotFound);
    EXPECT_EQ(P().regEndTransaction(commit), 0u);
    EXPECT_EQ(P().regCloseKey(key), 0u);
    // After the end, the other connection finds Tx exactly when the transaction was committed. A
    // rolled-back Tx is gone with its values.
    ASSERT_EQ(other.regOpenKey(kHkeyCurrentUser, L"Tx", kKeyRead, seen) == 0, commit);
    if (commit) {
      std::uint32_t type = 0;
      Bytes data;
      EXPECT_EQ(other.regQueryValue(seen, L"two", type, data), 0u);
      EXPECT_EQ(other.regCloseKey(seen), 0u);
    }
  }
  // Both transactions have ended, so there is none left to end.
  EXPECT_EQ(P().regEndTransaction(true), err::kInvalidFunction);
}

// Each contract test runs once per back end, with the name ContractBackendName gives it.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryContract, ::testing::ValuesIn(zel::test::ContractBackends()),
                         zel::test::ContractBackendName);

#if !defined(_WIN32)
// The POSIX back end alone: its registry.db, and the hives it makes (HKEY_CLASSES_ROOT a view of the
// machine's classes).
class TempRoot {
public:
  // mkdtemp replaces the six X's with characters that make the name unique and creates the
  // directory, so each TempRoot has a directory of its own.
  TempRoot() {
    std::string tmpl = (fs::temp_directory_path() / "zel-regtest-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  // Removes the whole tree. The error_code overload keeps a failing removal from throwing out of
  // the destructor.
  ~TempRoot() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  // The file the POSIX back end keeps its registry in; PosixPlatform(root.path()) creates it on
  // first use.
  std::string db() const { return path_ + "/registry.db"; }

private:
  std::string path_;
};

// Members are built in order, so root exists before sys is constructed on its path. They are
// destroyed in reverse, so sys goes before the directory is removed.
class PosixRegistry : public ::testing::Test {
protected:
  TempRoot root;
  posix::PosixPlatform sys{root.path()};

  RegKey Create(const std::wstring& path, RegKey parent = kHkeyCurrentUser) {
    return CreateKey(sys, path, parent);
  }
  ErrorCode Open(const std::wstring& path, std::uint32_t access, RegKey& key,
                 RegKey parent = kHkeyCurrentUser) {
    return sys.regOpenKey(parent, path, access, key);
  }
  std::vector<std::wstring> Subkeys(RegKey key) { return SubkeyNames(sys, key); }
  std::vector<std::wstring> Values(RegKey key) { return ValueNames(sys, key); }
};

TEST_F(PosixRegistry, ClassesRootIsAViewOfTheMachineClasses) {
  // Looking through a view whose key is missing creates nothing.
  RegKey k = 0;
  // Both views answer file-not-found for an open and an enumeration while the key behind them is
  // missing.
  for (RegKey view : {kHkeyClassesRoot, kHkeyCurrentConfig}) {
    EXPECT_EQ(Open(L"x", kKeyRead, k, view), err::kFileNotFound);
    std::wstring name;
    EXPECT_EQ(sys.regEnumKey(view, 0, name), err::kFileNotFound);
  }
  // Shows the looks above created nothing under HKEY_LOCAL_MACHINE, not even Software or System.
  ASSERT_EQ(Open(L"Software", kKeyRead, k, kHkeyLocalMachine), err::kFileNotFound);
  ASSERT_EQ(Open(L"System", kKeyRead, k, kHkeyLocalMachine), err::kFileNotFound);

  // A key made through HKEY_CLASSES_ROOT appears below HKEY_LOCAL_MACHINE\SOFTWARE\Classes, found
  // there under other case with its default value.
  RegKey cls = Create(L".zel", kHkeyClassesRoot);
  ASSERT_EQ(sys.regSetValue(cls, L"", kRegSz, Sz(L"zelfile")), 0u);
  RegKey viaMachine = 0;
  ASSERT_EQ(Open(L"SOFTWARE\\Classes\\.ZEL", kKeyRead, viaMachine, kHkeyLocalMachine), 0u);
  std::uint32_t type = 0;
  Bytes data;
  ASSERT_EQ(sys.regQueryValue(viaMachine, L"", type, data), 0u);
  EXPECT_EQ(data, Sz(L"zelfile"));
}

TEST_F(PosixRegistry, HivesAreSeparateAndPersistAcrossInstances) {
  RegKey k = Create(L"Software\\Shared", kHkeyLocalMachine);
  ASSERT_EQ(sys.regSetValue(k, L"v", kRegDword, Dword(1)), 0u);
  RegKey user = 0;
  // The key was made in the machine hive, so the user hive does not have it.
  EXPECT_EQ(Open(L"Software\\Shared", kKeyRead, user), err::kFileNotFound);

  // A second platform on the same root reads what the first wrote. Names are again matched
  // regardless of case.
  posix::PosixPlatform other(root.path());
  RegKey seen = 0;
  ASSERT_EQ(other.regOpenKey(kHkeyLocalMachine, L"software\\shared", kKeyRead, seen), 0u);
  std::uint32_t type = 0;
  Bytes data;
  EXPECT_EQ(other.regQueryValue(seen, L"V", type, data), 0u);
  EXPECT_EQ(data, Dword(1));
}

// Opening a key that is there for writing changes nothing, so it takes no write transaction (and
// no write lock); only a key still missing on the way is written, in one commit.
TEST_F(PosixRegistry, CreatingAKeyCommitsOnlyWhatIsNew) {
  // Record is made through sys and Theirs through another instance, so the cases cover keys made
  // by this connection and by another one.
  Create(L"Software\\Vendor\\Record", kHkeyLocalMachine);
  posix::PosixPlatform other(root.path());
  ASSERT_NE(CreateKey(other, L"Software\\Vendor\\Theirs", kHkeyLocalMachine), 0u);
  struct Case {
    const wchar_t* path;
    bool created;
    std::uint64_t commits;
  } cases[] = {
      {L"Software\\Vendor\\Record", false, 0},
      {L"SOFTWARE\\vendor\\record\\", false, 0},
      {L"Software\\Vendor\\Theirs", false, 0}, // made by another connection
      {L"Software\\Vendor\\Record\\New\\Deeper", true, 1},
      {L"Software\\Vendor\\Record\\New\\Deeper", false, 0},
  };
  for (const Case& c : cases) {
    // Commits are counted around each call. Existing keys, whatever their case or trailing
    // backslash, need 0 commits. New\Deeper adds two levels in 1 commit, and asking again adds
    // none.
    const std::uint64_t before = posix::Counted(posix::CallCounter::kRegistryCommit);
    RegKey key = 0;
    // Starts as the opposite of the expected answer, so the check proves the call wrote it.
    bool created = !c.created;
    ASSERT_EQ(sys.regCreateKey(kHkeyLocalMachine, c.path, kKeyAllAccess, key, &created), 0u) << c.path;
    EXPECT_EQ(created, c.created) << c.path;
    EXPECT_EQ(posix::Counted(posix::CallCounter::kRegistryCommit) - before, c.commits) << c.path;
    // The handle writes as one from a key made new would.
    EXPECT_EQ(sys.regSetValue(key, L"v", kRegDword, Dword(1)), 0u) << c.path;
    EXPECT_EQ(sys.regCloseKey(key), 0u);
  }
}

TEST_F(PosixRegistry, AMissingDatabaseIsCreatedOnFirstUse) {
  // Opening the platform alone does not create the file; the first registry call does, even a read
  // that finds nothing.
  EXPECT_FALSE(fs::exists(root.db()));
  RegKey k = 0;
  EXPECT_EQ(Open(L"Nothing", kKeyRead, k), err::kFileNotFound);
  EXPECT_TRUE(fs::exists(root.db()));
}

TEST_F(PosixRegistry, ConcurrentWritersFromSeveralProcessesLoseNothing) {
  // 4 processes each make 40 subkeys and 40 values with distinct names w<writer>_<i>, so 160 of
  // each must be there afterwards.
  constexpr int kWriters = 4;
  constexpr int kWrites = 40;
  EXPECT_EQ(sys.regCloseKey(Create(L"Concurrent")), 0u);
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child's result reaches the parent only through its exit status, so failed calls are
      // counted here.
      int failures = 0;
      {
        // Scoped so that mine is destroyed before _exit, which runs no destructors.
        posix::PosixPlatform mine(root.path());
        for (int i = 0; i < kWrites; ++i) {
          std::wstring name = L"w" + std::to_wstring(w) + L"_" + std::to_wstring(i);
          RegKey key = 0;
          if (mine.regCreateKey(kHkeyCurrentUser, L"Concurrent\\" + name, kKeyAllAccess, key, nullptr) != 0)
            ++failures;
          RegKey parent = 0;
          if (mine.regOpenKey(kHkeyCurrentUser, L"Concurrent", kKeyAllAccess, parent) != 0 ||
              mine.regSetValue(parent, name, kRegDword, Dword(static_cast<std::uint32_t>(i))) != 0)
            ++failures;
          EXPECT_EQ(mine.regCloseKey(parent), 0u);
          EXPECT_EQ(mine.regCloseKey(key), 0u);
        }
      }
      // _exit ends the child without atexit handlers or static destructors of the state it shares,
      // as a copy, with the test runner.
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegKey key = 0;
  ASSERT_EQ(Open(L"Concurrent", kKeyRead, key), 0u);
  // 4 × 40 = 160 subkeys and as many values under Concurrent.
  EXPECT_EQ(Subkeys(key).size(), static_cast<std::size_t>(kWriters * kWrites));
  EXPECT_EQ(Values(key).size(), static_cast<std::size_t>(kWriters * kWrites));
}

TEST(RegistryDatabase, AGarbageFileGivesACleanErrorEveryTime) {
  TempRoot root;
  {
    std::ofstream garbage(root.db(), std::ios::binary);
    // 512 lines of text, which SQLite cannot open as a database.
    for (int i = 0; i < 512; ++i) garbage << "this is not a registry database\n";
  }
  posix::PosixPlatform sys(root.path());
  posix::RegistryStore& store = sys.registry();
  RegKey k = 0;
  // Both a write and a read answer kBadDatabase, and LastFailure must name the file and say it is
  // not a database.
  EXPECT_EQ(sys.regCreateKey(kHkeyCurrentUser, L"X", kKeyAllAccess, k, nullptr), err::kBadDatabase);
  EXPECT_EQ(sys.regOpenKey(kHkeyLocalMachine, L"X", kKeyRead, k), err::kBadDatabase);
  EXPECT_NE(store.LastFailure().find(root.db()), std::string::npos) << store.LastFailure();
  EXPECT_NE(store.LastFailure().find("not a database"), std::string::npos) << store.LastFailure();
  // Nothing was written over the file.
  std::ifstream in(root.db(), std::ios::binary);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "this is not a registry database");
}

TEST(RegistryDatabase, ADirectoryInPlaceOfTheFileGivesACleanError) {
  TempRoot root;
  // registry.db is a directory, which the store must report as kBadDatabase with a failure text
  // rather than use.
  fs::create_directory(root.db());
  posix::PosixPlatform sys(root.path());
  RegKey k = 0;
  EXPECT_EQ(sys.regOpenKey(kHkeyCurrentUser, L"X", kKeyRead, k), err::kBadDatabase);
  EXPECT_FALSE(sys.registry().LastFailure().empty());
}

// Processes that find no registry.db at the same moment each build one; one of them is put in
// place and every process writes into that one.
TEST(RegistryDatabase, ProcessesThatCreateTheRegistryAtOnceShareOne) {
  TempRoot root;
  constexpr int kWriters = 4;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each child opens a store on a registry.db that may not exist yet and creates its own key
      // W<n>.
      posix::RegistryStore store(root.db());
      RegKey key = 0;
      _exit(store.CreateKey(kHkeyCurrentUser, L"W" + std::to_wstring(w), kKeyAllAccess, key, nullptr) == 0
                ? 0
                : 1);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  posix::RegistryStore store(root.db());
  std::wstring name;
  std::uint32_t count = 0;
  while (store.EnumKey(kHkeyCurrentUser, count, name) == 0) ++count;
  EXPECT_EQ(count, static_cast<std::uint32_t>(kWriters));
  // No file whose name holds ".new-" may be left in the directory afterwards.
  for (const auto& entry : fs::directory_iterator(root.path()))
    EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos) << entry.path();
}

// SQLite would take an empty file for a new database; an empty registry.db is a registry that
// lost its contents, reported and never written over.
TEST(RegistryDatabase, AnEmptyFileIsALostRegistryNotANewOne) {
  TempRoot root;
  // Creates registry.db with zero bytes.
  std::ofstream(root.db(), std::ios::binary).close();
  posix::RegistryStore store(root.db());
  RegKey k = 0;
  EXPECT_EQ(store.CreateKey(kHkeyCurrentUser, L"X", kKeyAllAccess, k, nullptr), err::kBadDatabase);
  EXPECT_EQ(store.OpenKey(kHkeyLocalMachine, L"X", kKeyRead, k), err::kBadDatabase);
  EXPECT_NE(store.LastFailure().find("empty"), std::string::npos) << store.LastFailure();
  // The file is still empty afterwards, and LastFailure says so by containing "empty".
  EXPECT_EQ(fs::file_size(root.db()), 0u);
}

// The store's answer to `call`, made in a child process that runs as an unprivileged user (the
// tests run as root, which no file mode stops).
ErrorCode AsUnprivilegedUser(const std::function<ErrorCode()>& call) {
  // The pipe carries the 4-byte code from the child. ~0u means the pipe or the read failed, ~0u -
  // 1 means the child could not change user and group, and any other value is call's answer.
  int fds[2];
  if (::pipe(fds) != 0) return ~0u;
  pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    ErrorCode code = ~0u - 1;
    // The group is changed first, because after setuid away from root the process may no longer
    // call setgid.
    if (::setgid(65534) == 0 && ::setuid(65534) == 0) code = call();
    if (::write(fds[1], &code, sizeof code) != sizeof code) _exit(1);
    _exit(0);
  }
  ::close(fds[1]);
  ErrorCode code = ~0u;
  // The write end was closed in the parent, so a child that dies without writing gives end of file
  // here instead of a blocked read.
  if (::read(fds[0], &code, sizeof code) != sizeof code) code = ~0u;
  ::close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return code;
}

// A registry.db the process may not use is access denied (5), not a corrupt registry (1017).
TEST(RegistryDatabase, AFileOrDirectoryThatMayNotBeUsedIsAccessDenied) {
  // Only root can start a child as another user.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a child as another user";
  struct Case {
    const char* what;
    fs::perms directory;
    bool makeFile;
    fs::perms file;
    bool write;
  };
  // In order, the cases are: a directory only its owner may enter; a file only its owner may read
  // or write; no file in a directory others may not write to; and a 0644 file that the child tries
  // to write.
  const Case cases[] = {
      {"directory not searchable", fs::perms::owner_all, true, fs::perms::owner_read | fs::perms::owner_write,
       false},
      {"file not readable", fs::perms(0755), true, fs::perms::owner_read | fs::perms::owner_write, false},
      {"no file, directory not writable", fs::perms(0755), false, fs::perms::none, false},
      {"file read-only", fs::perms(0777), true, fs::perms(0644), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempRoot root;
    // The registry and its key Made are created as root before any permission changes.
    if (c.makeFile) {
      posix::RegistryStore store(root.db());
      RegKey key = 0;
      ASSERT_EQ(store.CreateKey(kHkeyCurrentUser, L"Made", kKeyAllAccess, key, nullptr), 0u);
    }
    if (c.makeFile) fs::permissions(root.db(), c.file);
    fs::permissions(root.path(), c.directory);
    const ErrorCode code = AsUnprivilegedUser([&] {
      posix::RegistryStore store(root.db());
      RegKey key = 0;
      ErrorCode result = c.write ? store.CreateKey(kHkeyCurrentUser, L"New", kKeyAllAccess, key, nullptr)
                                 : store.OpenKey(kHkeyCurrentUser, L"Made", kKeyRead, key);
      // Access denied without the file's path in LastFailure is turned into a code that fails the
      // expectation.
      if (result == err::kAccessDenied && store.LastFailure().find(root.db()) == std::string::npos)
        return ErrorCode(~0u - 2);
      return result;
    });
    EXPECT_EQ(code, err::kAccessDenied);
    // Puts the directory back to owner-only rights before TempRoot's destructor removes it.
    fs::permissions(root.path(), fs::perms::owner_all);
  }
}

TEST(RegistryDatabase, AnUnknownFormatIsRefused) {
  TempRoot root;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(root.db().c_str(), &db), SQLITE_OK);
  // Marks an otherwise valid SQLite file with user_version 99. The store must refuse it with
  // kBadDatabase and a failure text that mentions the format.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  posix::RegistryStore store(root.db());
  RegKey k = 0;
  EXPECT_EQ(store.OpenKey(kHkeyCurrentUser, L"X", kKeyRead, k), err::kBadDatabase);
  EXPECT_NE(store.LastFailure().find("format"), std::string::npos) << store.LastFailure();
}

// SQLite's memory is overwritten when it is freed for as long as this lives, so that a statement
// used after its connection closed crashes at once (ASan does not see into SQLite).
class ScribbledSqliteMemory {
public:
  ScribbledSqliteMemory() {
    // SQLite accepts a new allocator only while shut down, so it is shut down, configured and
    // initialised again here and in the destructor.
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_GETMALLOC, &original_);
    sqlite3_mem_methods scribbled = original_;
    // Fills each block with a fixed byte over the size original_.xSize reports, then frees it with
    // the saved allocator. The lambda captures nothing so that it converts to the function pointer
    // SQLite stores, which is why original_ is static.
    scribbled.xFree = [](void* p) {
      if (p) std::memset(p, 0xDD, static_cast<std::size_t>(original_.xSize(p)));
      original_.xFree(p);
    };
    sqlite3_config(SQLITE_CONFIG_MALLOC, &scribbled);
    sqlite3_initialize();
  }
  ~ScribbledSqliteMemory() {
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_MALLOC, &original_);
    sqlite3_initialize();
  }

private:
  static inline sqlite3_mem_methods original_{};
};

// A table dropped behind the store's back fails a read cleanly; the failure closes the connection,
// which must not pull a statement from under the read that is still using it.
TEST(RegistryDatabase, ATableDroppedByAnotherConnectionFailsAReadCleanly) {
  // Built first, so every read below runs under the overwriting allocator.
  ScribbledSqliteMemory scribbled;
  std::wstring name;
  std::uint32_t type = 0;
  Bytes data;
  struct Case {
    const char* drop;
    std::function<ErrorCode(posix::RegistryStore&)> read;
  };
  const Case cases[] = {
      {"DROP TABLE keys", [&](auto& store) { return store.EnumKey(kHkeyLocalMachine, 0, name); }},
      {"DROP TABLE vals",
       [&](auto& store) { return store.EnumValue(kHkeyLocalMachine, 0, name, type, data); }},
      {"DROP TABLE vals", [&](auto& store) { return store.QueryValue(kHkeyLocalMachine, L"v", type, data); }},
  };
  for (const Case& c : cases) {
    TempRoot root;
    posix::RegistryStore store(root.db());
    RegKey key = 0;
    ASSERT_EQ(store.CreateKey(kHkeyLocalMachine, L"A", kKeyAllAccess, key, nullptr), 0u);
    ASSERT_EQ(store.SetValue(kHkeyLocalMachine, L"v", kRegDword, Dword(1)), 0u);
    // The read runs once before the drop and once after. The second must answer kBadDatabase while
    // the statement it prepared the first time is still in the store.
    ASSERT_EQ(c.read(store), 0u); // its statement is prepared and cached now
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(root.db().c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, c.drop, nullptr, nullptr, nullptr), SQLITE_OK) << c.drop;
    sqlite3_close(other);
    EXPECT_EQ(c.read(store), err::kBadDatabase) << c.drop;
  }
}

// A writer that holds the database locks out others only for the busy timeout: the blocked
// write ends with 170, and succeeds once the lock is gone.
TEST(RegistryDatabase, ALockedDatabaseGivesBusyAfterTheTimeoutNotAHang) {
  TempRoot root;
  // 200 is the store's busy timeout.
  posix::RegistryStore store(root.db(), 200);
  RegKey key = 0;
  ASSERT_EQ(store.CreateKey(kHkeyCurrentUser, L"Locked", kKeyAllAccess, key, nullptr), 0u);

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(root.db().c_str(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until COMMIT.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto start = std::chrono::steady_clock::now();
  // The blocked write must give up with kBusy, and do so in well under 5 seconds.
  EXPECT_EQ(store.SetValue(key, L"v", kRegDword, Dword(1)), err::kBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::uint32_t type = 0;
  Bytes data;
  // Reads still work while the lock is held; v was never written, so the answer is file-not-found.
  EXPECT_EQ(store.QueryValue(key, L"v", type, data), err::kFileNotFound); // readers go on
  ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  // The same write succeeds once the holder has committed and closed.
  EXPECT_EQ(store.SetValue(key, L"v", kRegDword, Dword(1)), 0u);
}
#endif

} // namespace
} // namespace zel::platform
