#include "host/jobs/ContourJoin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "host/shapes/ShapeTypes.h"

namespace host::inline jobs {

namespace {

using TPath = std::vector<TBulgeVertex>;  // the last vertex's bulge is not used

// The same path run the other way: the vertices reversed, each segment's
// bulge negated and moved to the vertex it now starts at.
TPath Reversed(const TPath& APath) {
  TPath out(APath.rbegin(), APath.rend());
  for (std::size_t k = 0; k + 1 < out.size(); ++k) out[k].Bulge = -APath[APath.size() - 2 - k].Bulge;
  out.back().Bulge = 0.0;
  return out;
}

// The open piece a shape is, or an empty path when it is none.
TPath PieceOf(const TGksShape& AShape) {
  if (const auto* line = dynamic_cast<const TGksLine*>(&AShape)) return {{line->Start, 0.0}, {line->End, 0.0}};
  if (const auto* arc = dynamic_cast<const TGksArc*>(&AShape)) {
    const TArc2D g = arc->Geometry();
    if (g.Sweep >= TwoPi) return {};
    return {{g.StartPoint(), BulgeFromSweep(g.Sweep)}, {g.EndPoint(), 0.0}};
  }
  if (const auto* poly = dynamic_cast<const TGksPolyline*>(&AShape); poly && !poly->IsClosed() && poly->Vertices.size() >= 2)
    return poly->Vertices;
  return {};
}

// The ends of the pieces by grid cell, for finding the ends near a point.
class TEndGrid {
 public:
  TEndGrid(const std::vector<TPath>& APieces, double ATolerance)
      : FPieces(APieces), FTol(ATolerance), FCell(std::max(ATolerance, 1e-9)) {
    for (std::size_t i = 0; i < APieces.size(); ++i)
      if (!APieces[i].empty()) {
        FCells[Key(Cell(APieces[i].front().P.X), Cell(APieces[i].front().P.Y))].push_back(2 * i);
        FCells[Key(Cell(APieces[i].back().P.X), Cell(APieces[i].back().P.Y))].push_back(2 * i + 1);
      }
  }

  // The end (2 * piece + 0 for its start, + 1 for its end) nearest AP within
  // the tolerance among the pieces not AUsed, or -1.
  long Nearest(const TPoint2D& AP, const std::vector<bool>& AUsed) const {
    long best = -1;
    double bestDistance = FTol;
    const std::int64_t cx = Cell(AP.X), cy = Cell(AP.Y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = FCells.find(Key(cx + dx, cy + dy));
        if (found == FCells.end()) continue;
        for (const std::size_t end : found->second) {
          if (AUsed[end / 2]) continue;
          const TPath& piece = FPieces[end / 2];
          const double d = Distance(AP, end % 2 == 0 ? piece.front().P : piece.back().P);
          // the nearest end; of ends as near, the one found first in the shapes' order
          if (d < bestDistance || (d == bestDistance && (best < 0 || static_cast<long>(end) < best))) {
            best = static_cast<long>(end);
            bestDistance = d;
          }
        }
      }
    return best;
  }

 private:
  std::int64_t Cell(double AValue) const {
    // coordinates beyond any sheet share the outermost cells
    return static_cast<std::int64_t>(std::floor(std::clamp(AValue / FCell, -1e15, 1e15)));
  }
  static std::uint64_t Key(std::int64_t AX, std::int64_t AY) {
    return static_cast<std::uint64_t>(AX) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(AY);
  }

  const std::vector<TPath>& FPieces;
  double FTol;
  double FCell;
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> FCells;
};

// Appends APiece (starting where AChain ends) to AChain.
void Append(TPath& AChain, const TPath& APiece) {
  AChain.back().Bulge = APiece.front().Bulge;
  AChain.insert(AChain.end(), APiece.begin() + 1, APiece.end());
}

// Grows AChain at its end from the unused pieces; returns how many it took.
int Grow(TPath& AChain, const std::vector<TPath>& APieces, const TEndGrid& AGrid, std::vector<bool>& AUsed) {
  int taken = 0;
  for (long end; (end = AGrid.Nearest(AChain.back().P, AUsed)) >= 0; ++taken) {
    const std::size_t j = static_cast<std::size_t>(end / 2);
    AUsed[j] = true;
    Append(AChain, end % 2 == 0 ? APieces[j] : Reversed(APieces[j]));
  }
  return taken;
}

}  // namespace

void JoinOpenContours(const TGksShapes& AIn, double ATolerance, TGksShapes& AOut) {
  const int count = AIn.GetCount();
  std::vector<TPath> pieces(static_cast<std::size_t>(count));
  std::vector<bool> used(pieces.size(), false);
  for (int i = 0; i < count; ++i) {
    const TGksShape& s = *AIn.GetShape(i);
    if (!s.IsActive()) continue;
    pieces[static_cast<std::size_t>(i)] = PieceOf(s);
    const TPath& p = pieces[static_cast<std::size_t>(i)];
    // a line shorter than the tolerance is a point: nothing to cut, nothing to join
    if (p.size() == 2 && p[0].Bulge == 0.0 && Distance(p[0].P, p[1].P) < ATolerance) used[static_cast<std::size_t>(i)] = true;
  }
  const TEndGrid grid(pieces, ATolerance);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    const TGksShape& shape = *AIn.GetShape(i);
    if (pieces[at].empty()) {
      AOut.Add(shape.Clone());
      continue;
    }
    if (used[at]) continue;
    used[at] = true;
    TPath chain = pieces[at];
    int taken = Grow(chain, pieces, grid, used);
    const bool closedAlready = chain.size() > 2 && Distance(chain.front().P, chain.back().P) <= ATolerance;
    if (!closedAlready) {
      chain = Reversed(chain);
      taken += Grow(chain, pieces, grid, used);
      chain = Reversed(chain);
    }
    const bool closed = chain.size() > 2 && Distance(chain.front().P, chain.back().P) <= ATolerance;
    if (taken == 0 && !closed) {
      AOut.Add(shape.Clone());
      continue;
    }
    auto poly = std::make_unique<TGksPolyline>();
    poly->LayerName = shape.LayerName;
    poly->ColorIndex = shape.ColorIndex;
    poly->Color = shape.Color;
    poly->Tag = shape.Tag;
    if (closed) {
      // the last vertex lies on the first: the closing segment takes its place
      chain.pop_back();
      poly->Closed = true;
    }
    poly->Vertices = std::move(chain);
    AOut.Add(std::move(poly));
  }
}

double LargestEndGap(const TGksShapes& AShapes) {
  struct TEnd {
    TPoint2D P;
    std::size_t Piece;
  };
  std::vector<TEnd> ends;
  std::vector<bool> straight;
  for (const auto& s : AShapes) {
    if (!s->IsActive()) continue;
    const TPath p = PieceOf(*s);
    if (p.size() < 2) continue;
    ends.push_back({p.front().P, straight.size()});
    ends.push_back({p.back().P, straight.size()});
    straight.push_back(p.size() == 2 && p.front().Bulge == 0.0);
  }
  if (ends.size() > MaxGapEnds) return -1.0;
  // by x, so the search for an end's nearest stops where x alone is farther
  std::sort(ends.begin(), ends.end(), [](const TEnd& a, const TEnd& b) { return a.P.X < b.P.X; });
  const std::size_t n = ends.size();
  auto pairs = [&](std::size_t a, std::size_t b) { return ends[a].Piece != ends[b].Piece || !straight[ends[a].Piece]; };
  std::vector<std::size_t> nearest(n, n);
  std::vector<double> distance(n, INFINITY);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n && ends[j].P.X - ends[i].P.X < distance[i]; ++j)
      if (pairs(i, j) && Distance(ends[i].P, ends[j].P) < distance[i]) {
        distance[i] = Distance(ends[i].P, ends[j].P);
        nearest[i] = j;
      }
    for (std::size_t j = i; j-- > 0 && ends[i].P.X - ends[j].P.X < distance[i];)
      if (pairs(i, j) && Distance(ends[i].P, ends[j].P) < distance[i]) {
        distance[i] = Distance(ends[i].P, ends[j].P);
        nearest[i] = j;
      }
  }
  double widest = -1.0;
  for (std::size_t i = 0; i < n; ++i)
    if (nearest[i] < n && nearest[nearest[i]] == i) widest = std::max(widest, distance[i]);
  return widest;
}

}  // namespace host::jobs
