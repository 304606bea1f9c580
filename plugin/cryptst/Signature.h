#pragma once
// Room plugin/cryptst (the module CryptST): digests, multiple-precision
// arithmetic and PKCS #1 v1.5 signature checks, as plain functions over
// caller-supplied buffers. It uses the C++ standard library only.

#include <cstdint>

#include "plugin/cryptst/Digest.h"
#include "plugin/cryptst/RsaKey.h"
#include "plugin/cryptst/Status.h"

namespace plugin::cryptst {

// The whole state of a signature check in progress: the digest of the data fed so far.
using SignatureCheckContext = DigestContext;

inline constexpr std::uint32_t MaxSignatureLength = RsaMaxModulusLength;
inline constexpr std::uint32_t MaxDigestInfoLength = 35;

// Writes the DER DigestInfo that a valid signature block carries: the SHA-1 form for selector
// 26, the MD2/MD5 form otherwise (algorithm byte 2 for selector 3, 5 for any other). output
// must hold 35 bytes; digest holds 20 bytes for selector 26, 16 otherwise.
void BuildDigestInfo(std::uint8_t* output, std::int32_t selector, const std::uint8_t* digest) noexcept;

// Starts a check; the same as DigestStart.
Status SignatureCheckInit(SignatureCheckContext* context, std::int32_t selector) noexcept;
// Feeds data to the check; the same as DigestUpdate.
Status SignatureCheckUpdate(SignatureCheckContext* context, const std::uint8_t* data, std::uint32_t length) noexcept;
// Tests the signature (at most 128 bytes, big-endian, leading zero bytes may be left out) over
// the data fed so far. 0 when valid, and the context is started again for the same selector;
// otherwise ErrLength, ErrSelector, ErrPublicKeyStep or ErrMismatch, and the context must be
// started anew before it is used again.
Status SignatureCheckFinal(SignatureCheckContext* context, const std::uint8_t* signature,
                           std::uint32_t signatureLength, const RsaPublicKeyRecord* key) noexcept;

// One-shot check of a PKCS #1 v1.5 signature over data with the digest named by selector.
// Returns 0 for a valid signature, otherwise ErrNullArgument, ErrSelector, ErrLength,
// ErrPublicKeyStep or ErrMismatch. Keeps nothing after it returns.
Status CheckBlockSignature(std::int32_t selector, const std::uint8_t* data, std::uint32_t dataLength,
                           const std::uint8_t* signature, std::uint32_t signatureLength,
                           const RsaPublicKeyRecord* key) noexcept;

}  // namespace plugin::cryptst
