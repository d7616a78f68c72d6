#include "framework/Backend.h"

namespace zel::fw {

Answer MessageBox(Window* owner, const std::wstring& text, const std::wstring& title,
                  Buttons buttons) {
  return detail::ActiveBackend().ShowMessageBox(owner, text, title, buttons);
}

std::wstring DescribeOwner(const Window* owner) {
  return owner ? owner->Describe() : std::wstring(L"desktop");
}

} // namespace zel::fw
