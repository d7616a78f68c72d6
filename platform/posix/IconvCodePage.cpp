#include "platform/posix/IconvCodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/posix/ErrnoMap.h"

namespace zel::platform::posix {
namespace {

// wchar_t on this host is one UTF-32 code unit in host byte order.
constexpr const char* kWideEncoding = "WCHAR_T";

std::string IconvName(std::uint32_t codePage) {
  switch (codePage) {
  case 65001: return "UTF-8";
  case 20127: return "ASCII";
  case 28591: return "ISO-8859-1";
  default: return "CP" + std::to_string(codePage);
  }
}

class Converter {
public:
  Converter(const std::string& to, const std::string& from) : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }
  // Converts the whole input; returns false when iconv rejects part of it.
  bool convert(const char* in, std::size_t inSize, std::string& out) {
    reset();
    char* inPtr = const_cast<char*>(in);
    std::size_t inLeft = inSize;
    char buffer[64];
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return true;
  }

private:
  iconv_t cd_;
};

// Windows passes the five bytes that 1252 leaves undefined through as the C1 control of the same
// value, both ways; iconv knows neither direction.
bool IsUndefined1252(std::uint32_t codePage, std::uint32_t c) {
  return codePage == 1252 && (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D);
}

} // namespace

bool IconvKnows(std::uint32_t codePage) {
  Converter c(IconvName(codePage), kWideEncoding);
  return c.ok();
}

[[nodiscard]] ErrorCode IconvFromWide(std::uint32_t codePage, std::wstring_view text, std::string& bytes,
                                      bool* usedDefault) {
  bytes.clear();
  if (usedDefault) *usedDefault = false;
  Converter conv(IconvName(codePage), kWideEncoding);
  if (!conv.ok()) return errno == EINVAL ? err::kInvalidParameter : LastHostError();
  // Whole text first; character by character only when something cannot be converted, so that
  // each unconvertible character becomes exactly one default character.
  if (conv.convert(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t), bytes))
    return err::kSuccess;
  bytes.clear();
  for (wchar_t c : text) {
    std::string one;
    if (conv.convert(reinterpret_cast<const char*>(&c), sizeof c, one)) {
      bytes += one;
    } else if (IsUndefined1252(codePage, static_cast<std::uint32_t>(c))) {
      bytes += static_cast<char>(c);
    } else {
      bytes += '?';
      if (usedDefault) *usedDefault = true;
    }
  }
  return err::kSuccess;
}

[[nodiscard]] ErrorCode IconvToWide(std::uint32_t codePage, std::string_view bytes, std::wstring& text) {
  text.clear();
  Converter conv(kWideEncoding, IconvName(codePage));
  if (!conv.ok()) return errno == EINVAL ? err::kInvalidParameter : LastHostError();
  std::string raw;
  if (conv.convert(bytes.data(), bytes.size(), raw)) {
    text.assign(reinterpret_cast<const wchar_t*>(raw.data()), raw.size() / sizeof(wchar_t));
    return err::kSuccess;
  }
  // Slow path: convert the longest valid pieces, one replacement per bad byte.
  std::size_t i = 0;
  while (i < bytes.size()) {
    bool done = false;
    for (std::size_t len = 1; len <= 4 && i + len <= bytes.size(); ++len) {
      std::string piece;
      if (conv.convert(bytes.data() + i, len, piece) && !piece.empty()) {
        text.append(reinterpret_cast<const wchar_t*>(piece.data()), piece.size() / sizeof(wchar_t));
        i += len;
        done = true;
        break;
      }
    }
    if (!done) {
      unsigned char b = static_cast<unsigned char>(bytes[i]);
      text += IsUndefined1252(codePage, b) ? static_cast<wchar_t>(b) : L'\uFFFD';
      ++i;
    }
  }
  return err::kSuccess;
}

} // namespace zel::platform::posix
