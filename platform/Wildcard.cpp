#include "platform/Wildcard.h"

#include <vector>

#include "platform/Text.h"

namespace zel::platform::wildcard {
namespace {

constexpr wchar_t kDosStar = L'<';
constexpr wchar_t kDosQm = L'>';
constexpr wchar_t kDosDot = L'"';

// The matcher runs the mask as an automaton over name positions: `reach[i]` says that the mask
// consumed so far can end at name position i. One pass per mask element keeps the work at
// mask length x name length, whatever the pattern.
using Reach = std::vector<char>;

struct Subject {
  std::wstring_view name;
  std::size_t lastDot; // position of the name's last '.', or npos
};

Reach StepLiteral(const Reach& reach, const Subject& s, wchar_t c) {
  Reach next(reach.size(), 0);
  const wchar_t upper = text::UpperChar(c);
  for (std::size_t i = 0; i < s.name.size(); ++i)
    if (reach[i] && text::UpperChar(s.name[i]) == upper) next[i + 1] = 1;
  return next;
}

Reach StepDosDot(const Reach& reach, const Subject& s) {
  Reach next(reach.size(), 0);
  for (std::size_t i = 0; i < s.name.size(); ++i)
    if (reach[i] && s.name[i] == L'.') next[i + 1] = 1;
  if (reach[s.name.size()]) next[s.name.size()] = 1;
  return next;
}

Reach StepStar(const Reach& reach) {
  Reach next(reach.size(), 0);
  char any = 0;
  for (std::size_t i = 0; i < reach.size(); ++i) {
    any = any || reach[i];
    next[i] = any;
  }
  return next;
}

Reach StepDosStar(const Reach& reach, const Subject& s, bool endsMask) {
  const std::size_t n = s.name.size();
  Reach next(reach.size(), 0);
  // Without a dot ahead it is '*'; otherwise it may not step over the last dot.
  char any = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    if (s.lastDot != std::wstring_view::npos && i == s.lastDot + 1) any = 0;
    any = any || reach[i];
    next[i] = any;
  }
  // A name that ends with its last dot ("." itself) is taken whole by a closing '<'.
  if (endsMask && s.lastDot != std::wstring_view::npos && s.lastDot + 1 == n) {
    for (std::size_t i = 0; i <= s.lastDot; ++i)
      if (reach[i]) next[n] = 1;
  }
  return next;
}

Reach StepDosQmRun(const Reach& reach, const Subject& s, std::size_t runLength, bool endsMask) {
  const std::size_t n = s.name.size();
  Reach next(reach.size(), 0);
  for (std::size_t i = 0; i <= n; ++i) {
    if (!reach[i]) continue;
    std::size_t t = 0;
    while (t < runLength && i + t < n && s.name[i + t] != L'.') ++t;
    std::size_t end = i + t;
    if (t < runLength && end < n && endsMask) ++end; // the run stopped at a dot and takes it
    next[end] = 1;
  }
  return next;
}

} // namespace

bool HasWildcard(std::wstring_view name) { return name.find_first_of(L"*?<>") != std::wstring_view::npos; }

std::wstring RewriteMask(std::wstring_view mask) {
  const bool endedWithDot = !mask.empty() && mask.back() == L'.';
  std::size_t n = mask.size();
  while (n > 0 && (mask[n - 1] == L'.' || mask[n - 1] == L' ')) --n;
  std::wstring out(mask.substr(0, n));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == L'.' && i + 1 < out.size() && (out[i + 1] == L'*' || out[i + 1] == L'?')) out[i] = kDosDot;
  }
  for (wchar_t& c : out)
    if (c == L'?') c = kDosQm;
  if (endedWithDot && !out.empty() && out.back() == L'*') out.back() = kDosStar;
  return out;
}

bool MatchInternal(std::wstring_view internalMask, std::wstring_view name) {
  Subject s{name, name.rfind(L'.')};
  Reach reach(name.size() + 1, 0);
  reach[0] = 1;
  for (std::size_t m = 0; m < internalMask.size();) {
    const wchar_t c = internalMask[m];
    if (c == kDosQm) {
      std::size_t run = 0;
      while (m + run < internalMask.size() && internalMask[m + run] == kDosQm) ++run;
      m += run;
      reach = StepDosQmRun(reach, s, run, m == internalMask.size());
    } else {
      ++m;
      if (c == L'*')
        reach = StepStar(reach);
      else if (c == kDosStar)
        reach = StepDosStar(reach, s, m == internalMask.size());
      else if (c == kDosDot)
        reach = StepDosDot(reach, s);
      else
        reach = StepLiteral(reach, s, c);
    }
  }
  return reach[name.size()] != 0;
}

bool Matches(std::wstring_view mask, std::wstring_view name) {
  return MatchInternal(RewriteMask(mask), name);
}

} // namespace zel::platform::wildcard
