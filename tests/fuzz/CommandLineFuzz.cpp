// The Windows command-line splitter and its inverse on any text. Promises checked
// (platform/CommandLine.h):
//  - splitting gives at least the program; an empty line gives the program path;
//  - joining with BuildCommandLine and splitting again gives the arguments back, from any line's
//    split and from any list of arguments (a '"' cannot be part of a program name and goes);
//  - an argument without blanks, line breaks or quotes is left as it is.
//
// Input: UTF-8 text; as a whole it is one command line, cut at its NULs it is a list of arguments.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CommandLine.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using zel::fuzz::Show;
namespace platform = zel::platform;

constexpr std::wstring_view kSelf = L"C:\\Tools\\self.exe";

std::string Describe(const std::vector<std::wstring>& argv) {
  std::string out = "[";
  for (const auto& a : argv) out += Show(a) + " ";
  return out + "]";
}

// The arguments as a split of their joined line must give them: the program without its quotes.
std::vector<std::wstring> Expressible(std::vector<std::wstring> argv) {
  std::erase(argv.front(), L'"');
  return argv;
}

void CheckRoundTrip(const std::vector<std::wstring>& argv) {
  const std::wstring line = platform::BuildCommandLine(argv);
  const std::vector<std::wstring> again = platform::CommandLineToArgv(line, kSelf);
  ZEL_FUZZ_CHECK(again == Expressible(argv),
                 Describe(argv) + " joined as " + Show(line) + " splits into " + Describe(again));
}

bool NeedsQuotes(std::wstring_view argument) {
  return argument.empty() || argument.find_first_of(L" \t\n\v\"") != std::wstring_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring text = zel::text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));

  const std::vector<std::wstring> argv = platform::CommandLineToArgv(text, kSelf);
  ZEL_FUZZ_CHECK(!argv.empty(), "no program from " + Show(text));
  if (text.empty()) ZEL_FUZZ_CHECK(argv == std::vector<std::wstring>{std::wstring(kSelf)}, Describe(argv));
  CheckRoundTrip(argv);

  std::vector<std::wstring> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(L'\0', start), text.size());
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  CheckRoundTrip(pieces);
  for (std::size_t i = 1; i < pieces.size(); ++i)
    if (!NeedsQuotes(pieces[i]))
      ZEL_FUZZ_CHECK(platform::QuoteArgument(pieces[i]) == pieces[i], Show(pieces[i]) + " was quoted");
  return 0;
}
