#pragma once
// The "NRP2" package signature: an RSA signature (PKCS #1 v1.5, SHA-1) over
// the 16-byte MD5 digest of the part "Shapes2D", checked against the public
// key record "NRP_VERIFY" that the module carries.

#include <cstdint>
#include <string>

#include "plugin/cryptst/RsaKey.h"

namespace plugin::packages {

// Fills AKey from the module resource of type "RSA" named AName, reading
// exactly 260 bytes. Raises host::EResNotFound when there is no such
// resource and host::EReadError when it is shorter.
void LoadRsaKey(plugin::cryptst::RsaPublicKeyRecord& AKey, const std::string& AName);

// 0 when ASignature (ASignatureSize bytes) is a valid signature of the
// ABlockSize bytes at ABlock under "NRP_VERIFY"; otherwise the CryptST status.
std::int32_t VerifyNrpSignature(const std::uint8_t* ABlock, std::int32_t ABlockSize, const std::uint8_t* ASignature,
                                std::int32_t ASignatureSize);

}  // namespace plugin::packages
