// The one list of error codes: constants, names and texts come from the same row.
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zel::platform {
namespace {

// Each code's constant, name and brief come from one row; 4711 is in no row, so its name is empty
// and its brief is the bare number without a parenthesis.
TEST(ErrorList, NamesAndTextsFollowTheCode) {
  struct Case {
    ErrorCode code;
    const char* name;
    std::wstring brief;
  };
  const Case cases[] = {
      {err::kFileNotFound, "ERROR_FILE_NOT_FOUND", L"error 2 (file not found)"},
      {err::kPathNotFound, "ERROR_PATH_NOT_FOUND", L"error 3 (path not found)"},
      {err::kAccessDenied, "ERROR_ACCESS_DENIED", L"error 5 (access denied)"},
      {err::kTooManyOpenFiles, "ERROR_TOO_MANY_OPEN_FILES", L"error 4 (too many open files)"},
      {err::kCantResolveFilename, "ERROR_CANT_RESOLVE_FILENAME", L"error 1921 (name cannot be resolved)"},
      {4711, "", L"error 4711"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorName(c.code), c.name) << c.code;
    EXPECT_EQ(ErrorBrief(c.code), c.brief) << c.code;
  }
  // A text from the caller replaces the listed one inside the parentheses, while the code number
  // stays.
  EXPECT_EQ(ErrorBrief(err::kFileNotFound, L"not found"), L"error 2 (not found)");
  EXPECT_EQ(ErrorMessage(err::kDiskFull), L"There is not enough space on the disk.");
  // A code that is in no row has an empty message, though its brief still has the number.
  EXPECT_EQ(ErrorMessage(4711), L"");
}

// A code listed twice would give its constant one text and its lookup another.
TEST(ErrorList, EachCodeAndNameOnce) {
  std::set<ErrorCode> codes;
  std::set<std::string_view> names;
  std::size_t rows = 0;
// ErrorList.h expands ZEL_ERROR once per row, so each row counts itself, adds its value and name
// to the sets, and checks that looking its value up finds that row's own constant; the macro must
// take all seven fields, though three go unused here.
#define ZEL_ERROR(constant, value, name, message, brief, registryBrief, registryMessage)                     \
  ++rows;                                                                                                    \
  codes.insert(value);                                                                                       \
  names.insert(name);                                                                                        \
  EXPECT_EQ(FindError(value)->code, err::constant);                                                          \
  EXPECT_FALSE(std::wstring_view(message).empty()) << name;
#include "platform/ErrorList.h"
#undef ZEL_ERROR
  // A set ignores repeats, so a code or name listed twice leaves its set smaller than the number
  // of rows.
  EXPECT_EQ(codes.size(), rows);
  EXPECT_EQ(names.size(), rows);
}

} // namespace
} // namespace zel::platform
