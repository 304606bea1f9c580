// CryptST beside OpenSSL in the same run: MD5 and SHA-1 throughput and 16-byte latency, and
// the signature check with a 1024-bit key (e = 65537) beside RSA_verify of the same signature.
//
// Every figure is registered twice under one name, "<figure>/ours" and "<figure>/openssl";
// scripts/run-bench.sh runs this executable once per line of nestio_bench_crypt.variants (OpenSSL's
// default code path, and its integer-only path) and prints each figure as a ratio to its peer.
#define OPENSSL_SUPPRESS_DEPRECATED  // RSA_verify is the peer asked for; it is deprecated in 3.0
#include <benchmark/benchmark.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "plugin/cryptst/Signature.h"

namespace {

using namespace plugin::cryptst;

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

// Our digest through the common interface: start, one update, finish.
void OurDigest(benchmark::State& state, std::int32_t selector, std::size_t size) {
  const auto data = Pattern(size);
  for (auto _ : state) {
    DigestContext context;
    std::uint8_t digest[MaxDigestLength];
    std::uint32_t length = 0;
    DigestStart(&context, selector);
    DigestUpdate(&context, data.data(), static_cast<std::uint32_t>(data.size()));
    DigestFinish(&context, digest, &length);
    benchmark::DoNotOptimize(digest);
  }
  state.counters["Bytes"] = static_cast<double>(size);
}

// OpenSSL's EVP one-shot, the form a caller of OpenSSL would write for a digest of one buffer.
void OpenSslDigest(benchmark::State& state, const EVP_MD* md, std::size_t size) {
  const auto data = Pattern(size);
  for (auto _ : state) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.counters["Bytes"] = static_cast<double>(size);
}

// One key pair for the run, generated here and never stored, and a SHA-1 signature over 16 bytes.
struct SignedBlock {
  RsaPublicKeyRecord Key{};
  RSA* Rsa = nullptr;
  std::vector<std::uint8_t> Data = Pattern(16);
  std::vector<std::uint8_t> Signature;

  SignedBlock() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    BIGNUM* e = BN_new();
    BN_set_word(e, 65537);
    if (ctx == nullptr || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 1024) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, e) != 1 || EVP_PKEY_generate(ctx, &pkey) != 1) {
      std::fputs("key generation failed\n", stderr);
      std::exit(1);
    }
    BN_free(e);
    EVP_PKEY_CTX_free(ctx);

    BIGNUM* n = nullptr;
    e = nullptr;
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(pkey, OSSL_PKEY_PARAM_RSA_E, &e);
    SetRsaKeyBits(Key, static_cast<std::uint32_t>(BN_num_bits(n)));
    BN_bn2binpad(n, Key.Modulus, sizeof Key.Modulus);
    BN_bn2binpad(e, Key.Exponent, sizeof Key.Exponent);
    BN_free(n);
    BN_free(e);

    Rsa = EVP_PKEY_get1_RSA(pkey);
    EVP_PKEY_free(pkey);
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(Data.data(), Data.size(), digest, &digestLength, EVP_sha1(), nullptr);
    Signature.resize(static_cast<std::size_t>(RSA_size(Rsa)));
    unsigned int signatureLength = 0;
    if (RSA_sign(NID_sha1, digest, digestLength, Signature.data(), &signatureLength, Rsa) != 1) {
      std::fputs("signing failed\n", stderr);
      std::exit(1);
    }
  }
  ~SignedBlock() { RSA_free(Rsa); }
};

const SignedBlock& Signed() {
  static const SignedBlock block;
  return block;
}

void OurCheck(benchmark::State& state) {
  const SignedBlock& b = Signed();
  for (auto _ : state) {
    const Status status = CheckBlockSignature(SelectorSha1, b.Data.data(), static_cast<std::uint32_t>(b.Data.size()),
                                              b.Signature.data(), static_cast<std::uint32_t>(b.Signature.size()), &b.Key);
    if (status != Ok) state.SkipWithError("signature refused");
    benchmark::DoNotOptimize(status);
  }
}

// The peer does the same work: SHA-1 of the 16 bytes, then RSA_verify.
void OpenSslCheck(benchmark::State& state) {
  const SignedBlock& b = Signed();
  for (auto _ : state) {
    unsigned char digest[20];
    unsigned int digestLength = 0;
    EVP_Digest(b.Data.data(), b.Data.size(), digest, &digestLength, EVP_sha1(), nullptr);
    const int ok = RSA_verify(NID_sha1, digest, digestLength, b.Signature.data(),
                              static_cast<unsigned int>(b.Signature.size()), b.Rsa);
    if (ok != 1) state.SkipWithError("signature refused");
    benchmark::DoNotOptimize(ok);
  }
}

// The fastest repetition: on a shared machine the least disturbed one is the fairest figure.
double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

template <class Function>
void Register(const std::string& name, Function function) {
  benchmark::RegisterBenchmark(name.c_str(), function)->ComputeStatistics("min", Fastest);
}

void RegisterAll() {
  const struct {
    const char* Name;
    std::int32_t Selector;
    const EVP_MD* Md;
  } digests[] = {{"md5", SelectorMd5, EVP_md5()}, {"sha1", SelectorSha1, EVP_sha1()}};
  const struct {
    const char* Name;
    std::size_t Size;
  } sizes[] = {{"16B latency", 16}, {"1KiB", std::size_t{1} << 10}, {"1MiB", std::size_t{1} << 20},
               {"64MiB", std::size_t{64} << 20}};
  for (const auto& d : digests) {
    for (const auto& s : sizes) {
      const std::string figure = std::string(d.Name) + " " + s.Name;
      Register(figure + "/ours", [d, s](benchmark::State& state) { OurDigest(state, d.Selector, s.Size); });
      Register(figure + "/openssl", [d, s](benchmark::State& state) { OpenSslDigest(state, d.Md, s.Size); });
    }
  }
  Register("signature check 1024-bit e=65537/ours", OurCheck);
  Register("signature check 1024-bit e=65537/openssl", OpenSslCheck);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks(argc, argv, RegisterAll); }
