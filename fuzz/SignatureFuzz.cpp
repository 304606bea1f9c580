// CheckBlockSignature over arbitrary signatures, key records and data. The
// property: whatever the check accepts, OpenSSL's raw public-key power
// confirms is a well-formed type-1 block (00 01, at least eight FF, 00)
// carrying exactly the DigestInfo of the data's digest.
//
// Random keys almost never accept anything, so half the inputs are crafted:
// a modulus of k bytes with its top bit set, exponent 1 (the signature is the
// block itself), and the correct block for the data, damaged at a few
// positions the input chooses. That keeps the block parser under constant
// pressure near the accepting edge.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/bn.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "plugin/cryptst/Digest.h"
#include "plugin/cryptst/Signature.h"

namespace {

using nestio_fuzz::TFuzzInput;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int32_t kSelectors[] = {plugin::cryptst::SelectorMd2, plugin::cryptst::SelectorMd5, plugin::cryptst::SelectorSha1};

[[noreturn]] void Violation(const char* AWhat) {
  std::fprintf(stderr, "signature property violated: %s\n", AWhat);
  std::abort();
}

// The digest the oracle expects: OpenSSL's for MD5 and SHA-1; MD2 is gone
// from OpenSSL's default provider, so the module's own digest serves there.
Bytes OracleDigest(std::int32_t ASelector, const std::uint8_t* AData, std::size_t ASize) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (ASelector == plugin::cryptst::SelectorMd2) {
    plugin::cryptst::DigestContext ctx;
    std::uint32_t n = 0;
    plugin::cryptst::DigestStart(&ctx, ASelector);
    plugin::cryptst::DigestUpdate(&ctx, AData, static_cast<std::uint32_t>(ASize));
    plugin::cryptst::DigestFinish(&ctx, digest, &n);
    length = n;
  } else {
    const EVP_MD* md = ASelector == plugin::cryptst::SelectorMd5 ? EVP_md5() : EVP_sha1();
    if (EVP_Digest(AData, ASize, digest, &length, md, nullptr) != 1) Violation("OpenSSL digest failed");
  }
  return Bytes(digest, digest + length);
}

// The DER DigestInfo, written out here rather than taken from the module under test.
Bytes OracleDigestInfo(std::int32_t ASelector, const Bytes& ADigest) {
  Bytes info;
  if (ASelector == plugin::cryptst::SelectorSha1) {
    info = {0x30, 0x21, 0x30, 0x09, 0x06, 0x05, 0x2b, 0x0e, 0x03, 0x02, 0x1a, 0x05, 0x00, 0x04, 0x14};
  } else {
    const std::uint8_t algorithm = ASelector == plugin::cryptst::SelectorMd2 ? 0x02 : 0x05;
    info = {0x30, 0x20, 0x30, 0x0c, 0x06, 0x08, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x02, algorithm, 0x05, 0x00, 0x04, 0x10};
  }
  info.insert(info.end(), ADigest.begin(), ADigest.end());
  return info;
}

// signature ^ e mod n through OpenSSL, as k big-endian bytes.
Bytes OraclePower(const plugin::cryptst::RsaPublicKeyRecord& AKey, const Bytes& ASignature) {
  const std::uint32_t k = plugin::cryptst::RsaKeyLength(AKey);
  BN_CTX* ctx = BN_CTX_new();
  BIGNUM* n = BN_bin2bn(AKey.Modulus, sizeof AKey.Modulus, nullptr);
  BIGNUM* e = BN_bin2bn(AKey.Exponent, sizeof AKey.Exponent, nullptr);
  BIGNUM* s = BN_bin2bn(ASignature.data(), static_cast<int>(ASignature.size()), nullptr);
  BIGNUM* m = BN_new();
  if (!ctx || !n || !e || !s || !m) Violation("OpenSSL allocation failed");
  if (static_cast<std::uint32_t>(BN_num_bits(n)) != plugin::cryptst::RsaKeyBits(AKey)) Violation("accepted a key whose bit count is wrong");
  if (BN_cmp(s, n) >= 0) Violation("accepted a signature not below the modulus");
  if (BN_mod_exp(m, s, e, n, ctx) != 1) Violation("OpenSSL power failed");
  Bytes block(k);
  if (BN_bn2binpad(m, block.data(), static_cast<int>(k)) != static_cast<int>(k)) Violation("block longer than k");
  BN_free(m);
  BN_free(s);
  BN_free(e);
  BN_free(n);
  BN_CTX_free(ctx);
  return block;
}

void CheckAccepted(std::int32_t ASelector, const plugin::cryptst::RsaPublicKeyRecord& AKey, const Bytes& ASignature,
                   const std::uint8_t* AData, std::size_t ASize) {
  const Bytes block = OraclePower(AKey, ASignature);
  const Bytes info = OracleDigestInfo(ASelector, OracleDigest(ASelector, AData, ASize));
  if (block.size() < 11 + info.size()) Violation("block too short for the DigestInfo");
  if (block[0] != 0x00 || block[1] != 0x01) Violation("block does not start 00 01");
  std::size_t i = 2;
  while (i < block.size() && block[i] == 0xFF) ++i;
  if (i - 2 < 8) Violation("fewer than eight FF padding bytes");
  if (i >= block.size() || block[i] != 0x00) Violation("padding not ended by 00");
  ++i;
  if (block.size() - i != info.size() || std::memcmp(block.data() + i, info.data(), info.size()) != 0)
    Violation("payload is not the DigestInfo of the data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize) {
  TFuzzInput in(AData, ASize);
  const std::uint8_t head = in.Byte();
  const std::int32_t selector = kSelectors[head % 3];
  const bool crafted = (head / 3) % 2 == 1;

  plugin::cryptst::RsaPublicKeyRecord key{};
  Bytes signature;
  if (crafted) {
    const std::uint32_t k = 46 + in.Byte() % 83u;  // room for any DigestInfo and eight FF
    plugin::cryptst::SetRsaKeyBits(key, 8 * k);
    in.Bytes(key.Modulus + sizeof key.Modulus - k, k);
    key.Modulus[sizeof key.Modulus - k] |= 0x80;
    key.Exponent[sizeof key.Exponent - 1] = 1;
    const int edits = in.Byte() % 4;
    const std::uint8_t stripLeadingZero = in.Byte() & 1;
    std::uint8_t positions[3][2] = {};
    for (int j = 0; j < edits; ++j) in.Bytes(positions[j], 2);
    const Bytes info = OracleDigestInfo(selector, OracleDigest(selector, in.Rest(), in.Left()));
    signature.assign(k, 0xFF);
    signature[0] = 0x00;
    signature[1] = 0x01;
    signature[k - info.size() - 1] = 0x00;
    std::memcpy(signature.data() + k - info.size(), info.data(), info.size());
    for (int j = 0; j < edits; ++j) signature[positions[j][0] % k] ^= positions[j][1];
    if (stripLeadingZero && signature[0] == 0) signature.erase(signature.begin());
  } else {
    in.Bytes(reinterpret_cast<std::uint8_t*>(&key), sizeof key);
    // A full-width exponent costs a thousand squarings under the sanitizers
    // (about 300 ms) and reaches no code a short one does not, so most
    // inputs keep only its low 32 bits (65537 and the vectors' exponents
    // stay whole); one head value in sixteen keeps all of it.
    if ((head / 6) % 16 != 15) std::memset(key.Exponent, 0, sizeof key.Exponent - 4);
    signature.resize(in.Byte());
    in.Bytes(signature.data(), signature.size());
  }

  static const std::uint8_t kEmpty = 0;
  const std::uint8_t* data = in.Left() > 0 ? in.Rest() : &kEmpty;
  const plugin::cryptst::Status status =
      plugin::cryptst::CheckBlockSignature(selector, data, static_cast<std::uint32_t>(in.Left()),
                                   signature.empty() ? &kEmpty : signature.data(),
                                   static_cast<std::uint32_t>(signature.size()), &key);
  if (status == plugin::cryptst::Ok) CheckAccepted(selector, key, signature, data, in.Left());
  return 0;
}
