#pragma once

#include <cstdint>

namespace plugin::cryptst {

// Every operation of the module reports its outcome as one of these codes; 0 is success.
using Status = std::int32_t;

inline constexpr Status Ok = 0;
// The input of the public-key power is not below the modulus, or the block it yields is not a
// well-formed type-1 signature block.
inline constexpr Status ErrBlock = 1025;
// A digest selector other than 3 (MD2), 5 (MD5) or 26 (SHA-1).
inline constexpr Status ErrSelector = 1026;
// A length out of range: signature longer than 128 bytes, input longer than the modulus, block
// not of the modulus length, or a key record whose bit count does not describe its modulus.
inline constexpr Status ErrLength = 1030;
// The public-key step of a signature check failed.
inline constexpr Status ErrPublicKeyStep = 1034;
// The recovered payload is not the expected DigestInfo.
inline constexpr Status ErrMismatch = 1035;
// A required pointer argument is null.
inline constexpr Status ErrNullArgument = 1038;

}  // namespace plugin::cryptst
