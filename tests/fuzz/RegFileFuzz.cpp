// The registry-file reader on any bytes. Promises checked (regfile/RegFileParser.h, docs/reg.md):
//  - only the formats that are imported yield items; items come in file order with line numbers of
//    the file, starting after the header;
//  - a key item names a root the tools know (HKEY_CLASSES_ROOT in the old format);
//  - text data ends with a UTF-16 NUL (and is whole UTF-16 units when it comes from ANSI text);
//  - the line break does not matter: LF, CR LF and CR give the same items;
//  - the encoding does not matter: an ASCII file and the same text as UTF-16LE with its mark give
//    the same items (but for the bytes of hex(1), hex(2) and hex(7), which are text of the file's
//    own encoding).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/fuzz/FuzzSupport.h"
#include "regfile/RegFileParser.h"
#include "regfile/RegRoots.h"

namespace {

using zel::fuzz::Show;
using zel::regfile::RegFile;
using zel::regfile::RegFileFormat;
using zel::regfile::RegFileItem;
namespace platform = zel::platform;

constexpr std::uint32_t kCodePage = 1252;
using Bytes = std::vector<std::uint8_t>;

bool IsText(std::uint32_t type) {
  return type == platform::kRegSz || type == platform::kRegExpandSz || type == platform::kRegMultiSz;
}

// An upper bound of the file's line count: its line breaks plus one, in bytes or UTF-16 units.
std::size_t CountLines(const Bytes& bytes, bool unicode) {
  const std::size_t unit = unicode ? 2 : 1;
  auto at = [&](std::size_t i) { return unicode ? bytes[i] | bytes[i + 1] << 8 : bytes[i]; };
  std::size_t lines = 1;
  for (std::size_t i = unicode ? 2 : 0; i + unit <= bytes.size(); i += unit) {
    const bool crlf = at(i) == '\r' && i + 2 * unit <= bytes.size() && at(i + unit) == '\n';
    if ((at(i) == '\r' || at(i) == '\n') && !crlf) ++lines;
  }
  return lines;
}

std::string Describe(const RegFileItem& item) {
  return "item of line " + std::to_string(item.line) + " kind " +
         std::to_string(static_cast<int>(item.kind)) + " key " + Show(item.key) + " name " + Show(item.name) +
         " message " + Show(item.message);
}

void CheckItems(const RegFile& file, std::size_t lines, bool unicode) {
  const bool imported = file.format == RegFileFormat::kRegedit4 || file.format == RegFileFormat::kVersion5 ||
                        file.format == RegFileFormat::kWin31;
  ZEL_FUZZ_CHECK(imported || file.items.empty(), "items from a file that is not imported");
  std::size_t previous = 2;
  for (const RegFileItem& item : file.items) {
    const std::string what = Describe(item);
    ZEL_FUZZ_CHECK(item.line >= previous && item.line <= lines, what + ": out of file order");
    previous = item.line;
    switch (item.kind) {
    case RegFileItem::Kind::kKey:
    case RegFileItem::Kind::kDeleteKey: {
      zel::regfile::KeyPath path;
      ZEL_FUZZ_CHECK(zel::regfile::ParseKeyPath(item.key, false, path), what + ": no root");
      if (file.format == RegFileFormat::kWin31)
        ZEL_FUZZ_CHECK(path.root->key == platform::kHkeyClassesRoot,
                       what + ": old format outside the classes");
      break;
    }
    case RegFileItem::Kind::kSetValue:
      // Text bytes of a UTF-16 file are kept as written, an odd count too; ANSI text is converted.
      if (IsText(item.type) && !item.data.empty())
        ZEL_FUZZ_CHECK(item.data.size() >= 2 && item.data[item.data.size() - 1] == 0 &&
                           item.data[item.data.size() - 2] == 0 && (unicode || item.data.size() % 2 == 0),
                       what + ": text data not ended by a UTF-16 NUL");
      break;
    case RegFileItem::Kind::kDeleteValue: break;
    case RegFileItem::Kind::kProblem:
      ZEL_FUZZ_CHECK(!item.message.empty(), what + ": a problem without a message");
      break;
    }
  }
}

// Equal items; the data of text given as hex bytes only when `textBytesToo`.
void CheckSame(const RegFile& a, const RegFile& b, bool textBytesToo, const char* what) {
  ZEL_FUZZ_CHECK(a.format == b.format && a.items.size() == b.items.size(),
                 std::string(what) + ": " + std::to_string(a.items.size()) + " items against " +
                     std::to_string(b.items.size()));
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const RegFileItem &x = a.items[i], &y = b.items[i];
    const bool sameData = x.data == y.data || (!textBytesToo && IsText(x.type));
    ZEL_FUZZ_CHECK(x.kind == y.kind && x.line == y.line && x.key == y.key && x.name == y.name &&
                       x.type == y.type && sameData && x.message == y.message && x.text == y.text,
                   std::string(what) + ": " + Describe(x) + " against " + Describe(y));
  }
}

Bytes WithCrLf(const Bytes& bytes) {
  Bytes out;
  for (std::uint8_t b : bytes) {
    if (b == '\n') out.push_back('\r');
    out.push_back(b);
  }
  return out;
}

Bytes WithCr(const Bytes& bytes) {
  Bytes out = bytes;
  for (std::uint8_t& b : out)
    if (b == '\n') b = '\r';
  return out;
}

Bytes AsUtf16(const Bytes& ascii) {
  Bytes out{0xFF, 0xFE};
  for (std::uint8_t b : ascii) out.insert(out.end(), {b, 0});
  return out;
}

bool Has(const Bytes& bytes, std::uint8_t b) {
  return std::find(bytes.begin(), bytes.end(), b) != bytes.end();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::fuzz::UseTemporaryMachine();
  const Bytes bytes(data, data + size);
  const RegFile file = zel::regfile::ParseRegFile(bytes, kCodePage);
  const bool unicode = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  CheckItems(file, CountLines(bytes, unicode), unicode);
  if (unicode) return 0;
  if (!Has(bytes, '\r')) {
    CheckSame(file, zel::regfile::ParseRegFile(WithCrLf(bytes), kCodePage), true, "LF against CR LF");
    CheckSame(file, zel::regfile::ParseRegFile(WithCr(bytes), kCodePage), true, "LF against CR");
  }
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; }))
    CheckSame(file, zel::regfile::ParseRegFile(AsUtf16(bytes), kCodePage), false, "ASCII against UTF-16LE");
  return 0;
}
