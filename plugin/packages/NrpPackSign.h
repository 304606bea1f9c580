#pragma once
// The signer the package writers hand to the host: signs the MD5 digest of
// "Shapes2D" through the host's certificate provider, and digests parts.

#include <memory>

#include "host/package/Package.h"
#include "plugin/packages/StoredDigests.h"

namespace plugin::packages {

// Raises host::EZrApp with the localised "SCertSignFail" text followed by
// ACause in parentheses.
[[noreturn]] void RaiseSignFailure(const std::string& ACause);

// The signature ACert makes of ADigest; raises through RaiseSignFailure,
// naming the cause, when there is no provider or it cannot sign.
std::vector<std::uint8_t> SignDigestWith(host::ICertProvider* ACert, const std::vector<std::uint8_t>& ADigest);

class TNrpPackSign : public host::IPackSigner {
 public:
  // Takes the certificate provider the application object offers (none when
  // it offers none), and the digests of the stored parts worked out already
  // (none: every digest is worked out when asked for).
  explicit TNrpPackSign(std::shared_ptr<const TStoredDigests> ADigests = nullptr);

  // The signature of "Shapes2D"; empty when the package has no such part or
  // it is empty. Raises host::EZrApp with the localised "SCertSignFail" text
  // when there is no provider or it fails to sign. The part's stream keeps
  // its position.
  std::vector<std::uint8_t> SignPack(host::IDbPackage& APack) override;
  // The MD5 digest of APart's XML document as packages serialise it; the
  // name plays no part.
  std::vector<std::uint8_t> SignPart(host::IDbPackPart& APart, const std::string& APartName) override;

 private:
  std::shared_ptr<host::ICertProvider> FCert;
  std::shared_ptr<const TStoredDigests> FDigests;
};

}  // namespace plugin::packages
