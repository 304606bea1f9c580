#pragma once

#include <cstddef>
#include <cstring>

namespace plugin::cryptst {

// Sets n bytes at p to zero in a way the optimiser may not drop, even when p is never read
// again: the empty assembly statement claims to read the memory, so the stores must happen.
inline void Wipe(void* p, std::size_t n) noexcept {
  std::memset(p, 0, n);
#if defined(__GNUC__) || defined(__clang__)
  __asm__ __volatile__("" : : "r"(p) : "memory");
#else
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
#endif
}

// Wipes a whole object (array or record) of trivially copyable type.
template <class T>
inline void WipeObject(T& object) noexcept {
  Wipe(&object, sizeof object);
}

}  // namespace plugin::cryptst
