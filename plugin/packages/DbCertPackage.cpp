#include "plugin/packages/DbCertPackage.h"

#include "host/core/Exceptions.h"
#include "plugin/packages/NrpSignature.h"

namespace plugin::packages {

namespace {
constexpr std::int64_t MinSignatureSize = 16;
}

bool TDbCertPackage::CheckSignature(const host::TMd5Digest* AShapesDigest) {
  const std::shared_ptr<host::IDbPackPart> shapes = FindPart(ShapesPartName);
  if (!shapes) throw host::ENrpPackage(SNoShapesSection);
  host::TStream* stream = shapes->GetStream();
  if (!stream || stream->Size() == 0) throw host::ENrpPackage(SShapesSectionEmpty);
  stream->SetPosition(0);
  const host::TMd5Digest digest = AShapesDigest ? *AShapesDigest : host::Md5OfStream(*stream);
  stream->SetPosition(0);

  const std::vector<std::uint8_t>& signature = SignatureData().Data();
  if (static_cast<std::int64_t>(signature.size()) < MinSignatureSize) throw host::ENrpPackage(SNoSignature);
  // The container caps entry sizes far below 2 GiB, so the count fits.
  if (VerifyNrpSignature(digest.data(), static_cast<std::int32_t>(digest.size()), signature.data(),
                         static_cast<std::int32_t>(signature.size())) != 0)
    throw host::ENrpPackage(SSignatureCheckFailed);
  return true;
}

}  // namespace plugin::packages
