#pragma once
// The mirror image of an origin part, placed where a layout calls for the
// part turned over.

#include <memory>

#include "host/model/Nest.h"
#include "nesthost/Api.h"

namespace host::inline model {

// A copy of an origin part mirrored about the vertical axis through the
// origin part's base point (x becomes -x relative to it): shapes, outline and
// base point. Made by TGksNestOriginPart::GetMirrorPart, which owns it.
class NESTHOST_API TGksNestMirrorPart : public TGksNestPart {
 public:
  explicit TGksNestMirrorPart(const TGksNestOriginPart& ASource);
  ~TGksNestMirrorPart() override;
  TGksNestMirrorPart(const TGksNestMirrorPart&) = default;
  TGksNestMirrorPart& operator=(const TGksNestMirrorPart&) = default;

  std::unique_ptr<TGksNestPart> Clone() const override;
  // The origin part this is the mirror of (not owned; it owns this part).
  const TGksNestOriginPart* GetSource() const { return FSource; }

  // The mirror transform about the vertical axis through ABasePoint.
  static TMatrix2D MirrorAbout(const TPoint2D& ABasePoint);

 private:
  const TGksNestOriginPart* FSource;
};

}  // namespace host::model