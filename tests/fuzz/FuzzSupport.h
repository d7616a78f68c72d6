#pragma once
// What every harness shares: the entry point, a check that names the broken promise and aborts (so
// that libFuzzer keeps the input as a crash, and the standalone driver stops at the file that broke
// it), and a reader that takes small numbers from the input's end while the front stays the
// document under test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Text.h"
#include "tests/common/TestMachine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zel::fuzz {

[[noreturn]] inline void Fail(const char* condition, const std::string& detail, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: broken promise: %s\n  %s\n", file, line, condition, detail.c_str());
  std::abort();
}

// Code-page conversions go through the platform: a harness that converts makes it a machine of its
// own in a temporary directory, never the user's default machine root.
inline void UseTemporaryMachine() { static test::TestMachine machine("zel-fuzz-machine"); }

// A wide string as readable UTF-8 for failure messages.
inline std::string Show(std::wstring_view s) { return "\"" + text::ToUtf8(s) + "\""; }

// Splits the input: small numbers come off the end, the rest is the document. A plain text file
// used as a seed thus stays almost entirely a document, and a mutation of its last bytes steers
// the operations.
class Input {
public:
  Input(const std::uint8_t* data, std::size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // One byte from the end, 0 once the input is used up.
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.back());
    rest_.remove_suffix(1);
    return b;
  }
  // A piece of up to `limit` bytes from the end, its length given by the byte before it.
  std::string_view Piece(std::size_t limit) {
    const std::size_t wanted = Byte() % (limit + 1);
    const std::size_t n = std::min(wanted, rest_.size());
    std::string_view piece = rest_.substr(rest_.size() - n);
    rest_.remove_suffix(n);
    return piece;
  }
  // Whatever is left, from the front.
  std::string_view Rest() const { return rest_; }

private:
  std::string_view rest_;
};

} // namespace zel::fuzz

#define ZEL_FUZZ_CHECK(condition, detail)                                                                    \
  do {                                                                                                       \
    if (!(condition)) ::zel::fuzz::Fail(#condition, (detail), __FILE__, __LINE__);                           \
  } while (0)
