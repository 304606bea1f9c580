#include "plugin/cryptst/Rsa.h"

#include <cstring>

#include "plugin/cryptst/Mp.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

constexpr std::uint8_t kBlockType = 0x01;
constexpr std::uint8_t kPaddingByte = 0xFF;
constexpr std::uint32_t kMinimumOverhead = 11;  // 00 01, eight FF at least, 00

}  // namespace

Status RsaPublicPower(std::uint8_t* output, std::uint32_t* outputLength, const std::uint8_t* input,
                      std::uint32_t inputLength, const RsaPublicKeyRecord* key) noexcept {
  if (output == nullptr || outputLength == nullptr || input == nullptr || key == nullptr) return ErrNullArgument;
  // A Bits above 1024 would make the output longer than every block buffer. An input longer
  // than k bytes could hold more digits than the modulus, which the comparison below would miss.
  const std::uint32_t bits = RsaKeyBits(*key);
  if (bits == 0 || bits > RsaMaxModulusBits) return ErrLength;
  const std::uint32_t k = RsaKeyLength(*key);
  if (inputLength > k) return ErrLength;

  MpDigit value[MpMaxDigits], modulus[MpMaxDigits], exponent[MpMaxDigits], result[MpMaxDigits];
  MpDecode(modulus, MpMaxDigits, key->Modulus, RsaMaxModulusLength);
  const std::uint32_t modulusDigits = MpDigitCount(modulus, MpMaxDigits);
  // Bits must be the modulus's own length: k bytes then hold no more digits than the modulus.
  if (modulusDigits == 0 || 32 * (modulusDigits - 1) + DigitBitLength(modulus[modulusDigits - 1]) != bits) {
    return ErrLength;
  }
  MpDecode(value, MpMaxDigits, input, inputLength);
  MpDecode(exponent, MpMaxDigits, key->Exponent, RsaMaxModulusLength);
  const std::uint32_t exponentDigits = MpDigitCount(exponent, MpMaxDigits);

  Status status = Ok;
  if (MpCompare(value, modulus, modulusDigits) >= 0) {
    status = ErrBlock;
  } else {
    MpModPow(result, value, exponent, exponentDigits, modulus, modulusDigits);
    *outputLength = k;
    MpEncode(output, k, result, modulusDigits);
  }
  WipeObject(result);
  WipeObject(value);
  return status;
}

Status RsaRecoverPayload(std::uint8_t* payload, std::uint32_t* payloadLength, const std::uint8_t* input,
                         std::uint32_t inputLength, const RsaPublicKeyRecord* key) noexcept {
  if (payload == nullptr || payloadLength == nullptr || input == nullptr || key == nullptr) return ErrNullArgument;
  const std::uint32_t k = RsaKeyLength(*key);
  if (inputLength > k) return ErrLength;

  std::uint8_t block[RsaMaxModulusLength] = {};
  std::uint32_t blockLength = 0;
  Status status = RsaPublicPower(block, &blockLength, input, inputLength, key);
  if (status == Ok && blockLength != k) status = ErrLength;
  if (status == Ok) {
    std::uint32_t i = 2;
    if (block[0] != 0x00 || block[1] != kBlockType) {
      status = ErrBlock;
    } else {
      while (i < k - 1 && block[i] == kPaddingByte) ++i;
      if (block[i] != 0x00) status = ErrBlock;
    }
    if (status == Ok) {
      // i < k except for moduli of one or two bytes, whose blocks are too short anyway.
      const std::uint32_t length = i < k ? k - i - 1 : 0;
      if (i >= k || length + kMinimumOverhead > k) {
        status = ErrBlock;
      } else {
        std::memcpy(payload, block + i + 1, length);
        *payloadLength = length;
      }
    }
  }
  WipeObject(block);
  return status;
}

}  // namespace plugin::cryptst
