#include "plugin/cryptst/Signature.h"

#include <cstring>

#include "plugin/cryptst/Rsa.h"
#include "plugin/cryptst/Wipe.h"

namespace plugin::cryptst {

namespace {

// DER prefixes of DigestInfo: SEQUENCE { SEQUENCE { OID, NULL }, OCTET STRING digest }.
constexpr std::uint8_t kSha1Prefix[15] = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e,
                                          0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
// MD2 and MD5 share the prefix up to the last byte of the algorithm's object identifier.
constexpr std::uint8_t kMdStem[13] = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a,
                                      0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02};
constexpr std::uint8_t kMdTail[4] = {0x05, 0x00, 0x04, 0x10};

bool IsKnownSelector(std::int32_t selector) {
  return selector == SelectorMd2 || selector == SelectorMd5 || selector == SelectorSha1;
}

}  // namespace

void BuildDigestInfo(std::uint8_t* output, std::int32_t selector, const std::uint8_t* digest) noexcept {
  if (selector == SelectorSha1) {
    std::memcpy(output, kSha1Prefix, sizeof kSha1Prefix);
    std::memcpy(output + sizeof kSha1Prefix, digest, Sha1DigestLength);
    return;
  }
  std::memcpy(output, kMdStem, sizeof kMdStem);
  output[sizeof kMdStem] = selector == SelectorMd2 ? 0x02 : 0x05;
  std::memcpy(output + sizeof kMdStem + 1, kMdTail, sizeof kMdTail);
  std::memcpy(output + sizeof kMdStem + 1 + sizeof kMdTail, digest, Md5DigestLength);
}

Status SignatureCheckInit(SignatureCheckContext* context, std::int32_t selector) noexcept {
  return DigestStart(context, selector);
}

Status SignatureCheckUpdate(SignatureCheckContext* context, const std::uint8_t* data, std::uint32_t length) noexcept {
  return DigestUpdate(context, data, length);
}

Status SignatureCheckFinal(SignatureCheckContext* context, const std::uint8_t* signature,
                           std::uint32_t signatureLength, const RsaPublicKeyRecord* key) noexcept {
  if (context == nullptr) return ErrNullArgument;
  if (signatureLength > MaxSignatureLength) return ErrLength;
  const std::int32_t selector = context->Selector;
  std::uint32_t expectedLength = 0;
  switch (selector) {
    case SelectorMd2:
    case SelectorMd5:
      expectedLength = 34;
      break;
    case SelectorSha1:
      expectedLength = 35;
      break;
    default:
      return ErrSelector;
  }

  std::uint8_t digest[MaxDigestLength];
  std::uint8_t expected[RsaMaxModulusLength];
  std::uint8_t payload[RsaMaxModulusLength];
  std::uint32_t digestLength = 0;
  std::uint32_t payloadLength = 0;
  Status status = DigestFinish(context, digest, &digestLength);
  if (status == Ok) {
    BuildDigestInfo(expected, selector, digest);
    if (RsaRecoverPayload(payload, &payloadLength, signature, signatureLength, key) != Ok) {
      status = ErrPublicKeyStep;
    } else if (payloadLength != expectedLength || std::memcmp(payload, expected, expectedLength) != 0) {
      status = ErrMismatch;
    } else {
      status = DigestStart(context, selector);
    }
  }
  WipeObject(digest);
  WipeObject(expected);
  WipeObject(payload);
  return status;
}

Status CheckBlockSignature(std::int32_t selector, const std::uint8_t* data, std::uint32_t dataLength,
                           const std::uint8_t* signature, std::uint32_t signatureLength,
                           const RsaPublicKeyRecord* key) noexcept {
  if (data == nullptr || signature == nullptr || key == nullptr) return ErrNullArgument;
  if (!IsKnownSelector(selector)) return ErrSelector;
  SignatureCheckContext context;
  Status status = SignatureCheckInit(&context, selector);
  if (status == Ok) status = SignatureCheckUpdate(&context, data, dataLength);
  if (status == Ok) status = SignatureCheckFinal(&context, signature, signatureLength, key);
  WipeObject(context);
  return status;
}

}  // namespace plugin::cryptst
