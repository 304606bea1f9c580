#include "host/shapes/ShapeLine.h"

namespace host::inline shapes {

void TGksLine::Move(const TPoint2D& AVector) {
  Start += AVector;
  End += AVector;
}

void TGksLine::Transform(const TMatrix2D& AMatrix) {
  Start = AMatrix.Apply(Start);
  End = AMatrix.Apply(End);
}

TRect2D TGksLine::GetBounds() const {
  TRect2D r;
  r.Include(Start);
  r.Include(End);
  return r;
}

std::vector<TPoint2D> TGksLine::Flatten(double) const { return {Start, End}; }

void TGksLine::GetEdges(std::vector<TEdge2D>& AEdges) const {
  if (Start != End) AEdges.push_back({Start, End, 0.0});
}

}  // namespace host::shapes