#include "host/shapes/ShapeInsert.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "host/shapes/ShapePolyline.h"
#include "host/shapes/Shapes.h"

namespace host::inline shapes {

namespace {

// Blocks may hold inserts of blocks. The blocks being expanded by the calling
// thread's query (bounds, outline, edges): a block met again inside itself,
// directly or not, is left out, so a cycle cannot recurse without end; the
// depth limit bounds very deep chains. The list belongs to one call stack
// and is empty again when the outermost query returns, so it carries nothing
// from one call to the next. It is per thread, not in the operation, because
// one operation's queries run on several threads at once (a document's
// figures on the pool), and the queries are virtual calls of every shape,
// with no argument to hand it down.
constexpr std::size_t MaxBlockDepth = 32;
thread_local std::vector<const TGksShapes*> OpenBlocks;

class TBlockGuard {
 public:
  explicit TBlockGuard(const TGksShapes* ABlock) {
    FEntered = ABlock && OpenBlocks.size() < MaxBlockDepth &&
               std::find(OpenBlocks.begin(), OpenBlocks.end(), ABlock) == OpenBlocks.end();
    if (FEntered) OpenBlocks.push_back(ABlock);
  }
  ~TBlockGuard() {
    if (FEntered) OpenBlocks.pop_back();
  }
  TBlockGuard(const TBlockGuard&) = delete;
  TBlockGuard& operator=(const TBlockGuard&) = delete;
  // False when the block is absent, already open or too deep.
  bool Entered() const { return FEntered; }

 private:
  bool FEntered = false;
};

// The bounds of AShape placed by AMatrix: the bounds of a placed copy.
TRect2D PlacedBounds(const TGksShape& AShape, const TMatrix2D& AMatrix) {
  std::unique_ptr<TGksShape> placed = AShape.Clone();
  if (auto image = placed->TransformOrReplace(AMatrix)) placed = std::move(image);
  return placed->GetBounds();
}

// The same for a polyline under a similarity, without the copy: its vertices
// placed as TGksPolyline::Transform places them, bounded as
// TGksPolyline::GetBounds bounds them. Bounds are taken for every placed part
// of a session, so sparing the copy of its outline counts.
TRect2D PlacedPolylineBounds(const TGksPolyline& APolyline, const TMatrix2D& AMatrix) {
  // a scratch buffer kept only to spare an allocation per placed part:
  // cleared before use, it holds nothing from one call to the next
  thread_local std::vector<TBulgeVertex> placed;
  placed.clear();
  placed.reserve(APolyline.Vertices.size());
  const bool mirror = AMatrix.Mirrors();
  for (const TBulgeVertex& v : APolyline.Vertices)
    placed.push_back({AMatrix.Apply(v.P), mirror ? -v.Bulge : v.Bulge});
  // IsClosed of the placed copy
  const bool closed = APolyline.Closed ? placed.size() >= 2
                                       : placed.size() >= 3 && placed.front().P == placed.back().P;
  return PathBounds(placed, closed);
}

}  // namespace

TMatrix2D TGksInsert::GetBlockTransform() const {
  TMatrix2D m;
  m.Reset();
  m.Scale(XScale, YScale);
  m.Rotate(Rotation);
  m.Translate(InsertPoint);
  return m;
}

void TGksInsert::SetBlockTransform(const TMatrix2D& AMatrix) {
  // columns of the linear part: XScale * (cos r, sin r) and YScale * (-sin r, cos r)
  Rotation = std::atan2(AMatrix.B, AMatrix.A);
  XScale = std::hypot(AMatrix.A, AMatrix.B);
  YScale = -AMatrix.C * std::sin(Rotation) + AMatrix.D * std::cos(Rotation);
  InsertPoint = {AMatrix.E, AMatrix.F};
}

void TGksInsert::Transform(const TMatrix2D& AMatrix) {
  TMatrix2D m = GetBlockTransform();
  m.Append(AMatrix);
  SetBlockTransform(m);
}

template <class Visit>
void TGksInsert::ForEachPlacedShape(Visit AVisit) const {
  const TBlockGuard guard(BlockShapes);
  if (!guard.Entered()) return;
  const TMatrix2D m = GetBlockTransform();
  for (const auto& shape : *BlockShapes) {
    std::unique_ptr<TGksShape> placed = shape->Clone();
    if (auto image = placed->TransformOrReplace(m)) placed = std::move(image);
    AVisit(*placed);
  }
}

TRect2D TGksInsert::GetBounds() const {
  TRect2D r;
  const TBlockGuard guard(BlockShapes);
  if (guard.Entered()) {
    const TMatrix2D m = GetBlockTransform();
    const bool similar = m.IsSimilarity();
    for (const auto& shape : *BlockShapes) {
      const auto& s = *shape;
      if (similar && typeid(s) == typeid(TGksPolyline))
        r.Include(PlacedPolylineBounds(static_cast<const TGksPolyline&>(s), m));
      else
        r.Include(PlacedBounds(s, m));
    }
  }
  if (r.Empty) r.Include(InsertPoint);
  return r;
}

std::vector<TPoint2D> TGksInsert::Flatten(double AChordTol) const {
  std::vector<TPoint2D> points;
  ForEachPlacedShape([&](const TGksShape& s) {
    const std::vector<TPoint2D> part = s.Flatten(AChordTol);
    points.insert(points.end(), part.begin(), part.end());
  });
  return points;
}

void TGksInsert::GetEdges(std::vector<TEdge2D>& AEdges) const {
  const TBlockGuard guard(BlockShapes);
  if (!guard.Entered()) return;
  std::vector<TEdge2D> edges;
  BlockShapes->GetEdges(edges);
  TransformEdges(edges, GetBlockTransform());
  AEdges.insert(AEdges.end(), edges.begin(), edges.end());
}

}  // namespace host::shapes