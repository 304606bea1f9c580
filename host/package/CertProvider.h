#pragma once
// The host's certificate provider: signs digests (RSA, PKCS #1 v1.5 with
// SHA-1 over the digest bytes) with the private key in the PEM file that the
// setting SigningKey names. The key is read for each signature and never
// kept, shown or logged.

#include <string>

#include "host/package/Package.h"
#include "nesthost/Api.h"

namespace host::inline package {

class NESTHOST_API TFileCertProvider final : public ICertProvider {
 public:
  // Keys longer than this cannot be checked by a 1024-bit verifier.
  static constexpr int MaxKeyBits = 1024;

  std::string ProviderName() const override;
  bool HasKey() const override;
  // Fails (non-zero) when no key file is set, it cannot be read, holds no RSA
  // key of at most MaxKeyBits bits, or is protected by a passphrase. Raises
  // EFileError, naming the file and its mode, when group or others may read
  // or write the key file (HasKey is then false).
  int SignDigest(const std::uint8_t* ADigest, int ADigestSize, std::uint8_t* ASignature,
                 int& ASignatureSize) override;
  int MaxSignatureSize() const override;
};

// Offers a TFileCertProvider through AppSys() as ICertProvider.
NESTHOST_API void OfferFileCertProvider();

// Writes a new RSA key pair of ABits bits: the private key (PEM, PKCS #8,
// unencrypted) to APrivateFile with mode 0600 from its creation, and the
// public key (PEM) to APublicFile. Each is written to a temporary file and
// put in place whole; an existing file is never replaced unless AForce, one
// path named for both is refused (EParamError), and a failure leaves neither
// file behind. Raises EFileError naming the file, or EZrApp when the key
// cannot be made.
NESTHOST_API void GenerateSigningKey(const std::string& APrivateFile, const std::string& APublicFile, int ABits = 1024,
                                     bool AForce = false);

}  // namespace host::package