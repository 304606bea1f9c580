#include "host/package/Md5.h"

#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "host/core/Exceptions.h"

namespace host::inline package {

namespace {

// OpenSSL loads its configuration the first time a digest is asked for and
// keeps an error state for the thread that did it. On a pool worker that
// state is never freed (the workers outlive OpenSSL's clean-up at exit), so
// the configuration is loaded while this library loads, on the main thread,
// whose state OpenSSL frees itself.
[[maybe_unused]] const bool GOpenSslFirst = OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CONFIG, nullptr) == 1;

struct TMdCtxFree {
  void operator()(EVP_MD_CTX* ACtx) const { EVP_MD_CTX_free(ACtx); }
};

class TMd5 {
 public:
  TMd5() : FCtx(EVP_MD_CTX_new()) {
    if (!FCtx || EVP_DigestInit_ex(FCtx.get(), EVP_md5(), nullptr) != 1) throw Exception("MD5 is not available");
  }
  void Update(const void* AData, std::size_t ASize) {
    if (ASize > 0 && EVP_DigestUpdate(FCtx.get(), AData, ASize) != 1) throw Exception("MD5 update failed");
  }
  TMd5Digest Final() {
    TMd5Digest digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(FCtx.get(), digest.data(), &length) != 1 || length != digest.size())
      throw Exception("MD5 finish failed");
    return digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, TMdCtxFree> FCtx;
};

}  // namespace

TMd5Digest Md5OfStream(TStream& AStream) {
  TMd5 md5;
  std::uint8_t buffer[64 * 1024];
  for (std::size_t n; (n = AStream.Read(buffer, sizeof buffer)) > 0;) md5.Update(buffer, n);
  return md5.Final();
}

TMd5Digest Md5OfBytes(const void* AData, std::size_t ASize) {
  TMd5 md5;
  md5.Update(AData, ASize);
  return md5.Final();
}

}  // namespace host::package