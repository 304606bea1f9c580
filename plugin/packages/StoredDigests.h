#pragma once
// The digests a signed save needs of its parts (the MD5 for the part
// digests and the drawing signature, the SHA-1 for the whole-package
// signature), worked out once the parts are stored, beside their
// compression. A digest counts only while its part's data are those it was
// worked out from (TStoredEntry::Version); otherwise the caller works it
// out again.

#include <cstdint>
#include <functional>
#include <vector>

#include "host/package/Md5.h"
#include "host/package/Package.h"

namespace plugin::packages {

class TStoredDigests {
 public:
  // Adds to AWork the pieces that digest every part of APackage (which must
  // outlive this object and the pieces), the largest first.
  void AddWork(host::TDbPackage& APackage, std::vector<std::function<void()>>& AWork);
  // The digests of APart's current data, or nullptr.
  const host::TMd5Digest* Md5Of(const host::IDbPackPart& APart) const;
  const std::vector<std::uint8_t>* Sha1Of(const host::IDbPackPart& APart) const;
  // The size of APart's current data when digested here, else -1.
  std::int64_t SizeOf(const host::IDbPackPart& APart) const;

 private:
  struct TPart {
    host::TDbPackage::TStoredEntry Entry;
    host::TMd5Digest Md5{};
    std::vector<std::uint8_t> Sha1;
  };
  const TPart* Find(const host::IDbPackPart& APart) const;

  host::TDbPackage* FPackage = nullptr;
  std::vector<TPart> FParts;
};

}  // namespace plugin::packages
