#include "host/shapes/ShapeText.h"

namespace host::inline shapes {

void TGksText::Transform(const TMatrix2D& AMatrix) {
  InsertPoint = AMatrix.Apply(InsertPoint);
  Rotation = AMatrix.MapAngle(Rotation);
  Height *= AMatrix.LengthScale();
}

TRect2D TGksText::GetBounds() const {
  std::size_t characters = 0;
  for (const char c : Text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;  // UTF-8 lead bytes
  const double width = 0.6 * Height * static_cast<double>(characters);
  TRect2D r;
  for (const TPoint2D corner : {TPoint2D(0, 0), TPoint2D(width, 0), TPoint2D(width, Height),
                                TPoint2D(0, Height)})
    r.Include(InsertPoint + corner.RotateBy(Rotation));
  return r;
}

}  // namespace host::shapes