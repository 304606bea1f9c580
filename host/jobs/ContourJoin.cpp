#include "host/jobs/ContourJoin.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "host/jobs/ContourGraph.h"
#include "host/shapes/ShapeTypes.h"

namespace host::inline jobs {

namespace {

// The open piece a shape is, or an empty path when it is none (or has a
// coordinate that is not a finite number). Vertices repeated in a row are
// one vertex.
TPath PieceOf(const TGksShape& AShape) {
  TPath path;
  if (const auto* line = dynamic_cast<const TGksLine*>(&AShape)) {
    path = {{line->Start, 0.0}, {line->End, 0.0}};
  } else if (const auto* arc = dynamic_cast<const TGksArc*>(&AShape)) {
    const TArc2D g = arc->Geometry();
    if (g.Sweep >= TwoPi) return {};
    path = {{g.StartPoint(), BulgeFromSweep(g.Sweep)}, {g.EndPoint(), 0.0}};
  } else if (const auto* poly = dynamic_cast<const TGksPolyline*>(&AShape); poly && !poly->IsClosed()) {
    for (const TBulgeVertex& v : poly->Vertices)
      if (path.empty() || v.P != path.back().P) path.push_back(v);
      else path.back().Bulge = v.Bulge;
    if (path.size() < 2) return {};
  } else {
    return {};
  }
  for (const TBulgeVertex& v : path)
    if (!std::isfinite(v.P.X) || !std::isfinite(v.P.Y) || !std::isfinite(v.Bulge)) return {};
  return path;
}

// What goes out, at the place of its earliest shape of AIn.
struct TOut {
  std::size_t Place;
  std::unique_ptr<TGksShape> Shape;
};

std::unique_ptr<TGksShape> Polyline(const TJoinedChain& AChain, const TGksShape& ALike) {
  auto poly = std::make_unique<TGksPolyline>();
  poly->LayerName = ALike.LayerName;
  poly->ColorIndex = ALike.ColorIndex;
  poly->Color = ALike.Color;
  poly->Tag = ALike.Tag;
  poly->Closed = AChain.Closed;
  poly->Vertices = AChain.Path;
  return poly;
}

}  // namespace

TJoinResult JoinOpenContours(const TGksShapes& AIn, double ATolerance, TGksShapes& AOut, double AHealTolerance) {
  TJoinResult result;
  std::vector<TOut> out;
  std::vector<TJoinPiece> pieces;
  std::vector<std::size_t> shapeOf;  // the shape of AIn each piece is
  for (int i = 0; i < AIn.GetCount(); ++i) {
    const TGksShape& s = *AIn.GetShape(i);
    TPath p = s.IsActive() ? PieceOf(s) : TPath();
    if (p.empty()) {
      out.push_back({static_cast<std::size_t>(i), s.Clone()});
      continue;
    }
    // a line shorter than the tolerance is a point: nothing to cut, nothing to join
    if (p.size() == 2 && p[0].Bulge == 0.0 && Distance(p[0].P, p[1].P) < ATolerance) continue;
    pieces.push_back({std::move(p), s.LayerName});
    shapeOf.push_back(static_cast<std::size_t>(i));
  }
  std::vector<TJoinedChain> chains = JoinPieces(pieces, ATolerance, ATolerance);
  auto shape = [&](std::size_t APiece) -> const TGksShape& { return *AIn.GetShape(static_cast<int>(shapeOf[APiece])); };

  // the open chains joined again within the healing tolerance: the loops that close are kept
  std::vector<char> healed(chains.size(), 0);
  if (AHealTolerance > ATolerance) {
    std::vector<TJoinPiece> open;
    std::vector<std::size_t> chainOf;
    for (std::size_t c = 0; c < chains.size(); ++c)
      if (!chains[c].Closed) {
        open.push_back({chains[c].Path, pieces[chains[c].LayerPiece].Layer});
        chainOf.push_back(c);
      }
    for (TJoinedChain& h : JoinPieces(open, AHealTolerance, ATolerance)) {
      if (!h.Closed) continue;
      TJoinedChain joined = std::move(h);
      std::vector<std::size_t> made;
      for (const std::size_t k : joined.Pieces) {
        healed[chainOf[k]] = 1;
        made.insert(made.end(), chains[chainOf[k]].Pieces.begin(), chains[chainOf[k]].Pieces.end());
      }
      std::sort(made.begin(), made.end());
      joined.LayerPiece = chains[chainOf[joined.LayerPiece]].LayerPiece;
      joined.Pieces = std::move(made);
      result.Healed.push_back({pieces[joined.LayerPiece].Layer, joined.Gap});
      chains.push_back(std::move(joined));
      healed.push_back(0);
    }
  }
  for (std::size_t c = 0; c < chains.size(); ++c) {
    if (healed[c]) continue;
    const TJoinedChain& chain = chains[c];
    const std::size_t place = shapeOf[chain.Pieces.front()];
    // one piece that joins nothing stays what it was
    if (!chain.Closed && chain.Pieces.size() == 1)
      out.push_back({place, shape(chain.Pieces.front()).Clone()});
    else
      out.push_back({place, Polyline(chain, shape(chain.LayerPiece))});
  }
  std::stable_sort(out.begin(), out.end(), [](const TOut& a, const TOut& b) { return a.Place < b.Place; });
  for (TOut& o : out) AOut.Add(std::move(o.Shape));
  std::sort(result.Healed.begin(), result.Healed.end(), [](const THealedContour& a, const THealedContour& b) {
    return a.Layer < b.Layer || (a.Layer == b.Layer && a.Gap > b.Gap);
  });
  return result;
}

namespace {

// The open pieces of AShapes (on ALayer when given) by their ends, each end
// with the end that is nearer it than any other and to which it is the
// nearest too (its partner), or none.
struct TEndPairs {
  struct TEnd {
    TPoint2D P;
    std::size_t Piece;
  };
  std::vector<TEnd> Ends;
  std::vector<std::size_t> Partner;  // Ends.size() for none
  std::vector<double> Gap;           // how far the partner is
  std::vector<const TGksShape*> Shapes;

  TEndPairs(const TGksShapes& AShapes, const std::string* ALayer) {
    std::vector<bool> straight;
    for (const auto& s : AShapes) {
      if (!s->IsActive() || (ALayer && s->LayerName != *ALayer)) continue;
      const TPath p = PieceOf(*s);
      if (p.size() < 2) continue;
      Ends.push_back({p.front().P, straight.size()});
      Ends.push_back({p.back().P, straight.size()});
      straight.push_back(p.size() == 2 && p.front().Bulge == 0.0);
      Shapes.push_back(s.get());
    }
    const std::size_t n = Ends.size();
    Partner.assign(n, n);
    Gap.assign(n, INFINITY);
    if (n > MaxGapEnds) return;
    // by x, so the search for an end's nearest stops where x alone is farther
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return Ends[a].P.X < Ends[b].P.X; });
    auto pairs = [&](std::size_t a, std::size_t b) { return Ends[a].Piece != Ends[b].Piece || !straight[Ends[a].Piece]; };
    std::vector<std::size_t> nearest(n, n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = order[k];
      auto consider = [&](std::size_t j) {
        if (pairs(i, j) && Distance(Ends[i].P, Ends[j].P) < Gap[i]) {
          Gap[i] = Distance(Ends[i].P, Ends[j].P);
          nearest[i] = j;
        }
      };
      for (std::size_t m = k + 1; m < n && Ends[order[m]].P.X - Ends[i].P.X < Gap[i]; ++m) consider(order[m]);
      for (std::size_t m = k; m-- > 0 && Ends[i].P.X - Ends[order[m]].P.X < Gap[i];) consider(order[m]);
    }
    for (std::size_t i = 0; i < n; ++i)
      if (nearest[i] < n && nearest[nearest[i]] == i) Partner[i] = nearest[i];
  }
};

}  // namespace

double LargestEndGap(const TGksShapes& AShapes, const std::string* ALayer) {
  const TEndPairs pairs(AShapes, ALayer);
  if (pairs.Ends.size() > MaxGapEnds) return -1.0;
  double widest = -1.0;
  for (std::size_t i = 0; i < pairs.Ends.size(); ++i)
    if (pairs.Partner[i] < pairs.Ends.size()) widest = std::max(widest, pairs.Gap[i]);
  return widest;
}

std::vector<TOpenLoop> OpenLoops(const TGksShapes& AShapes) {
  std::vector<std::string> layers;
  for (const auto& s : AShapes)
    if (s->IsActive() && !s->IsClosed()) layers.push_back(s->LayerName);
  std::sort(layers.begin(), layers.end());
  layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
  std::vector<TOpenLoop> out;
  for (const std::string& layer : layers) {
    const TEndPairs pairs(AShapes, &layer);
    const std::size_t n = pairs.Ends.size();
    if (n > MaxGapEnds) continue;
    // pieces and pairings make paths and rings; each ring is an outline left open
    std::vector<char> seen(n / 2, 0);
    for (std::size_t piece = 0; piece < n / 2; ++piece) {
      if (seen[piece]) continue;
      TOpenLoop loop{layer, 0.0, {}};
      bool ring = false;
      for (std::size_t end = 2 * piece + 1;;) {
        const std::size_t p = end / 2;
        seen[p] = 1;
        loop.Bounds.Include(pairs.Shapes[p]->GetBounds());
        const std::size_t partner = pairs.Partner[end];
        if (partner >= n) break;
        loop.Gap = std::max(loop.Gap, pairs.Gap[end]);
        if (partner / 2 == piece) {
          ring = true;
          break;
        }
        if (seen[partner / 2]) break;
        end = partner ^ 1;  // on through the partner's piece to its other end
      }
      if (ring) out.push_back(loop);
    }
  }
  return out;
}

}  // namespace host::jobs
