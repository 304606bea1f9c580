#pragma once

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "TestSupport.h"
#include "plugin/cryptst/RsaKey.h"

// RSA keys made by OpenSSL for the tests, generated on first use and never stored.
namespace CryptSTTest {

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

class TestKey {
 public:
  // A key of exactly bits bits with public exponent e, made once per process and size.
  static const TestKey& OfBits(int bits, unsigned long e = 65537) {
    static std::map<std::pair<int, unsigned long>, TestKey> keys;
    auto found = keys.find({bits, e});
    if (found == keys.end()) found = keys.emplace(std::pair{bits, e}, TestKey(bits, e)).first;
    return found->second;
  }

  plugin::cryptst::RsaPublicKeyRecord Record() const {
    plugin::cryptst::RsaPublicKeyRecord record{};
    plugin::cryptst::SetRsaKeyBits(record, static_cast<std::uint32_t>(BN_num_bits(Param(OSSL_PKEY_PARAM_RSA_N).get())));
    BN_bn2binpad(Param(OSSL_PKEY_PARAM_RSA_N).get(), record.Modulus, sizeof record.Modulus);
    BN_bn2binpad(Param(OSSL_PKEY_PARAM_RSA_E).get(), record.Exponent, sizeof record.Exponent);
    return record;
  }

  std::size_t Length() const { return static_cast<std::size_t>(EVP_PKEY_get_size(FKey.get())); }

  Bytes Modulus() const {
    Bytes out(Length());
    BN_bn2binpad(Param(OSSL_PKEY_PARAM_RSA_N).get(), out.data(), static_cast<int>(out.size()));
    return out;
  }

  // A PKCS #1 v1.5 signature over message with MD5 or SHA-1, made and digested by OpenSSL.
  Bytes Sign(const EVP_MD* md, const Bytes& message) const {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(message.data(), message.size(), digest, &digestLength, md, nullptr) != 1) throw std::runtime_error("digest");
    PkeyCtx ctx(EVP_PKEY_CTX_new(FKey.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_CTX_set_signature_md(ctx.get(), md) != 1) {
      throw std::runtime_error("sign init");
    }
    return Run(ctx.get(), digest, digestLength);
  }

  // The raw private-key power of a k-byte block (no padding added): a signature over any block.
  Bytes RawSign(const Bytes& block) const {
    PkeyCtx ctx(EVP_PKEY_CTX_new(FKey.get(), nullptr));
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1) {
      throw std::runtime_error("raw sign init");
    }
    return Run(ctx.get(), block.data(), block.size());
  }

 private:
  TestKey(int bits, unsigned long e) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    std::unique_ptr<BIGNUM, BnFreeLocal> exponent(BN_new());
    BN_set_word(exponent.get(), e);
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), exponent.get()) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1) {
      throw std::runtime_error("key generation");
    }
    FKey.reset(key);
  }

  struct BnFreeLocal {
    void operator()(BIGNUM* bn) const { BN_free(bn); }
  };

  std::unique_ptr<BIGNUM, BnFreeLocal> Param(const char* name) const {
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(FKey.get(), name, &bn) != 1) throw std::runtime_error("key parameter");
    return std::unique_ptr<BIGNUM, BnFreeLocal>(bn);
  }

  static Bytes Run(EVP_PKEY_CTX* ctx, const unsigned char* input, std::size_t length) {
    std::size_t outLength = 0;
    if (EVP_PKEY_sign(ctx, nullptr, &outLength, input, length) != 1) throw std::runtime_error("sign size");
    Bytes out(outLength);
    if (EVP_PKEY_sign(ctx, out.data(), &outLength, input, length) != 1) throw std::runtime_error("sign");
    out.resize(outLength);
    return out;
  }

  Pkey FKey;
};

}  // namespace CryptSTTest
