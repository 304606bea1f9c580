#pragma once

#include <cstdint>

#include "plugin/cryptst/RsaKey.h"
#include "plugin/cryptst/Status.h"

namespace plugin::cryptst {

// output (k = (Bits + 7) / 8 bytes, big-endian) = input ^ Exponent mod Modulus, *outputLength = k.
// ErrBlock when the input is not below the modulus; ErrLength for a key record that is not
// well-formed or an input longer than k bytes; ErrNullArgument for a null pointer.
Status RsaPublicPower(std::uint8_t* output, std::uint32_t* outputLength, const std::uint8_t* input,
                      std::uint32_t inputLength, const RsaPublicKeyRecord* key) noexcept;

// Applies the public key to a signature and takes the payload out of the type-1 block it yields
// (00 01, at least eight FF, 00, payload). The payload buffer must hold 128 bytes and is written
// only on success. ErrNullArgument, ErrLength (input longer than k, or a produced block not k
// bytes long), ErrBlock (input not below the modulus, or a malformed block), or the status of
// RsaPublicPower.
Status RsaRecoverPayload(std::uint8_t* payload, std::uint32_t* payloadLength, const std::uint8_t* input,
                         std::uint32_t inputLength, const RsaPublicKeyRecord* key) noexcept;

}  // namespace plugin::cryptst
