#include "host/ShapeInsert.h"

#include <algorithm>

#include "host/Shapes.h"

namespace host {

namespace {

// Blocks may hold inserts of blocks. The blocks being expanded on this thread:
// a block met again inside itself, directly or not, is left out, so a cycle
// cannot recurse without end; the depth limit bounds very deep chains.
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
  ForEachPlacedShape([&](const TGksShape& s) { r.Include(s.GetBounds()); });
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

}  // namespace host
