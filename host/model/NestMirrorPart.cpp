#include "host/model/NestMirrorPart.h"

#include <mutex>

namespace host::inline model {

TGksNestMirrorPart::TGksNestMirrorPart(const TGksNestOriginPart& ASource)
    : TGksNestPart(ASource), FSource(&ASource) {
  const TMatrix2D mirror = MirrorAbout(FBasePoint);
  FShapes.Transform(mirror);
  if (FOutline)
    if (auto image = FOutline->TransformOrReplace(mirror)) FOutline = std::move(image);
}

TGksNestMirrorPart::~TGksNestMirrorPart() = default;

std::unique_ptr<TGksNestPart> TGksNestMirrorPart::Clone() const {
  return std::make_unique<TGksNestMirrorPart>(*this);
}

TMatrix2D TGksNestMirrorPart::MirrorAbout(const TPoint2D& ABasePoint) {
  TMatrix2D m;
  m.Translate(-ABasePoint);
  m.Scale(-1.0, 1.0);
  m.Translate(ABasePoint);
  return m;
}

TGksNestPart* TGksNestOriginPart::GetMirrorPart() {
  // sheet layouts are placed on several threads at once, and any of them may
  // be the first to place a part mirrored
  static std::mutex making;
  const std::lock_guard<std::mutex> guard(making);
  if (!FMirrorPart) FMirrorPart = std::make_unique<TGksNestMirrorPart>(*this);
  return FMirrorPart.get();
}

}  // namespace host::model