/*
 * Zeroes a buffer through libsodium; a null pointer or zero size does nothing.
 */
#include <sodium.h>

#include "platform/Secret.h"

namespace zel::platform {

void SecureZero(void* data, std::size_t size) {
  if (data != nullptr && size > 0) sodium_memzero(data, size);
}

} // namespace zel::platform
