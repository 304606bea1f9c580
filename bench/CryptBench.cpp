// CryptST beside OpenSSL in the same run: MD5 and SHA-1 throughput and 16-byte latency, and
// the signature check with a 1024-bit key (e = 65537) beside RSA_verify of the same signature.
// Run bench/ratios.py to see each figure as a ratio to its peer.
#define OPENSSL_SUPPRESS_DEPRECATED  // RSA_verify is the peer asked for; it is deprecated in 3.0
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/core_names.h>
#include <openssl/bn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CryptST/Signature.h"

namespace {

using namespace CryptST;

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  std::uint32_t x = 2463534242u;
  for (auto& byte : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    byte = static_cast<std::uint8_t>(x);
  }
  return data;
}

void OursDigest(benchmark::State& state, std::int32_t selector) {
  const auto data = Pattern(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    DigestContext context;
    std::uint8_t digest[MaxDigestLength];
    std::uint32_t length = 0;
    DigestStart(&context, selector);
    DigestUpdate(&context, data.data(), static_cast<std::uint32_t>(data.size()));
    DigestFinish(&context, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void OpenSslDigest(benchmark::State& state, const char* name) {
  const auto data = Pattern(static_cast<std::size_t>(state.range(0)));
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
  EVP_MD_CTX_free(ctx);
  EVP_MD_free(md);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

// 16-byte latency: our start-update-finish against OpenSSL's EVP one-shot.
void OursLatency(benchmark::State& state, std::int32_t selector) {
  const auto data = Pattern(16);
  for (auto _ : state) {
    DigestContext context;
    std::uint8_t digest[MaxDigestLength];
    std::uint32_t length = 0;
    DigestStart(&context, selector);
    DigestUpdate(&context, data.data(), 16);
    DigestFinish(&context, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
}

void OpenSslLatency(benchmark::State& state, const EVP_MD* md) {
  const auto data = Pattern(16);
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), 16, digest, &length, md, nullptr);
    benchmark::DoNotOptimize(digest);
  }
}

// One key pair for the run, generated here and never stored.
struct SignedBlock {
  RsaPublicKeyRecord Key{};
  RSA* Rsa = nullptr;
  std::vector<std::uint8_t> Data = Pattern(16);
  std::vector<std::uint8_t> Signature;

  SignedBlock() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 1024);
    if (EVP_PKEY_generate(ctx, &pkey) != 1) std::abort();
    EVP_PKEY_CTX_free(ctx);

    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_E, &e);
    SetRsaKeyBits(Key, static_cast<std::uint32_t>(BN_num_bits(n)));
    BN_bn2binpad(n, Key.Modulus, sizeof Key.Modulus);
    BN_bn2binpad(e, Key.Exponent, sizeof Key.Exponent);
    BN_free(n);
    BN_free(e);

    Rsa = EVP_PKEY_get1_RSA(pkey);
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(Data.data(), Data.size(), digest, &digestLength, EVP_sha1(), nullptr);
    Signature.resize(static_cast<std::size_t>(RSA_size(Rsa)));
    unsigned int signatureLength = 0;
    if (RSA_sign(NID_sha1, digest, digestLength, Signature.data(), &signatureLength, Rsa) != 1) std::abort();
    EVP_PKEY_free(pkey);
  }
  ~SignedBlock() { RSA_free(Rsa); }
};

const SignedBlock& Block() {
  static const SignedBlock block;
  return block;
}

void OursCheck(benchmark::State& state) {
  const SignedBlock& b = Block();
  for (auto _ : state) {
    const Status status = CheckBlockSignature(SelectorSha1, b.Data.data(), 16, b.Signature.data(),
                                              static_cast<std::uint32_t>(b.Signature.size()), &b.Key);
    if (status != Ok) state.SkipWithError("signature refused");
    benchmark::DoNotOptimize(status);
  }
}

// The peer does the same work: SHA-1 of the 16 bytes, then RSA_verify.
void OpenSslCheck(benchmark::State& state) {
  const SignedBlock& b = Block();
  for (auto _ : state) {
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(b.Data.data(), 16, digest, &digestLength, EVP_sha1(), nullptr);
    const int ok = RSA_verify(NID_sha1, digest, digestLength, b.Signature.data(),
                              static_cast<unsigned int>(b.Signature.size()), b.Rsa);
    if (ok != 1) state.SkipWithError("signature refused");
    benchmark::DoNotOptimize(ok);
  }
}

}  // namespace

BENCHMARK_CAPTURE(OursDigest, md5, SelectorMd5)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(OpenSslDigest, md5, "MD5")->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(OursDigest, sha1, SelectorSha1)->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(OpenSslDigest, sha1, "SHA1")->Arg(1 << 10)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK_CAPTURE(OursLatency, md5, SelectorMd5);
BENCHMARK_CAPTURE(OpenSslLatency, md5, EVP_md5());
BENCHMARK_CAPTURE(OursLatency, sha1, SelectorSha1);
BENCHMARK_CAPTURE(OpenSslLatency, sha1, EVP_sha1());
BENCHMARK(OursCheck);
BENCHMARK(OpenSslCheck);

BENCHMARK_MAIN();
