#include "host/shapes/Area.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "host/shapes/Contours.h"
#include "host/shapes/ShapeInsert.h"

namespace host::inline shapes {

namespace {

// Inserts nest through their blocks: a block that holds itself would recurse
// for ever and blocks that each place a few others multiply, so both the
// depth and the number of block shapes visited are bounded.
constexpr int MaxInsertDepth = 32;
constexpr long MaxInsertShapes = 1'000'000;

double EnclosedArea(const TGksShapes& AShapes, int ADepth, long& AShapesLeft) {
  if (ADepth > MaxInsertDepth || (ADepth > 0 && (AShapesLeft -= AShapes.GetCount()) < 0)) return 0.0;
  std::vector<const TGksShape*> shapes;
  for (const auto& s : AShapes) shapes.push_back(s.get());
  const TContourNesting nesting = FindContourNesting(shapes);
  double area = 0.0;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const int depth = nesting.Depth[i];
    if (depth >= 0) {
      const double own = std::fabs(shapes[i]->Area());
      area += depth % 2 == 0 ? own : -own;
    } else if (const auto* insert = dynamic_cast<const TGksInsert*>(shapes[i]);
               insert && insert->IsActive() && insert->BlockShapes) {
      area += EnclosedArea(*insert->BlockShapes, ADepth + 1, AShapesLeft) *
              std::fabs(insert->GetBlockTransform().Determinant());
    }
  }
  return area > 0.0 ? area : 0.0;
}

bool HasClosedContour(const TGksShapes& AShapes) {
  for (const auto& s : AShapes)
    if (s->IsActive() && (s->IsClosed() || dynamic_cast<const TGksInsert*>(s.get()))) return true;
  return false;
}

}  // namespace

double EnclosedArea(const TGksShapes& AShapes) {
  long shapesLeft = MaxInsertShapes;
  return EnclosedArea(AShapes, 0, shapesLeft);
}

double MaterialArea(const TGksShapes& AShapes) {
  if (HasClosedContour(AShapes)) return EnclosedArea(AShapes);
  const TRect2D bounds = AShapes.GetBounds();
  return bounds.Width() * bounds.Height();
}

}  // namespace host::shapes