#pragma once
// Wiping secrets (passwords) from memory, in a way the compiler may not drop as a dead store
// (SecureZeroMemory on Windows). Defined by the platform back end.
#include <cstddef>
#include <string>

namespace zel::platform {

// Sets `size` bytes at `data` to zero.
void SecureZero(void* data, std::size_t size);

// Zeroes every character of `secret`, then empties it.
template <typename Char>
void Wipe(std::basic_string<Char>& secret) {
  SecureZero(secret.data(), secret.size() * sizeof(Char));
  secret.clear();
}

} // namespace zel::platform
