#pragma once
// The package the nest readers read into: the host's package with the check
// of its "NRP2" signature.

#include "host/package/Md5.h"
#include "host/package/Package.h"

namespace plugin::packages {

// The fixed texts of the signature check, in the order of its steps.
inline constexpr const char* SNoShapesSection = "NRP2: No [Shapes] section found in package!";
inline constexpr const char* SShapesSectionEmpty = "NRP2: Data is empty in [Shapes] section!";
inline constexpr const char* SNoSignature = "NRP2: No signature found!";
inline constexpr const char* SSignatureCheckFailed = "NRP2: Signature check failed!";

// The name of the part the package signature covers.
inline constexpr const char* ShapesPartName = "Shapes2D";

class TDbCertPackage : public host::TDbPackage {
 public:
  // Verifies the package signature over "Shapes2D"; returns true or raises
  // host::ENrpPackage with the text of the first step that fails. The part's
  // stream is left at position 0. AShapesDigest, when given, is the MD5 of
  // the part's data, worked out beforehand (beside other digests of an open).
  bool CheckSignature(const host::TMd5Digest* AShapesDigest = nullptr);
};

}  // namespace plugin::packages
