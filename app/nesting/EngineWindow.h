#pragma once
// One sheet as the engine fills it, the engine's placer seeing only the
// front of the pile. For every part it places, the engine unites the no-fit
// polygons of every part already on the sheet, so a part's cost grows with
// the parts before it and a sheet of hundreds takes minutes. Under the edge
// objective the pile grows from the left edge to the right; the parts far
// enough behind its front are closed in by their neighbours. So once the
// placer holds more than a set number of parts, the window it sees moves
// right: its bin starts at the right edge of the oldest half, those parts
// leave the placer, and the parts that cross the new left edge stay as the
// pieces of them inside it (cut at that edge, holes filled). Nothing placed
// later can reach left of the window, so nothing can overlap what left it;
// what is given up is the room between the parts left behind.
//
// The engine tries the orientations of a part one after the other, each
// against every part in the placer, on the calling thread. Under the edge
// objective (which leaves the pile where it was put) the window holds one
// placer per orientation instead, all with the same parts: a part is tried
// in every orientation at once on the run's threads and goes where the
// engine itself would have put it (the lowest score, the first orientation
// on a tie), then into every placer. Part of the engine's adapter: included
// by EngineAdapter.cpp only, after the engine.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <clipper.hpp>
#include <libnest2d/libnest2d.hpp>

namespace app {
inline namespace nesting {
namespace engine_window {

class TSheetWindow {
 public:
  using TItem = libnest2d::Item;
  using TConfig = libnest2d::NfpPlacer::Config;
  using TPile = libnest2d::NfpPlacer::ItemGroup;
  // the placer's configuration for a window whose left edge is at ALeft
  using TConfigFor = std::function<TConfig(ClipperLib::cInt ALeft)>;
  // runs AWork(i) for every i below ACount, on the threads the run may use
  using TParallel = std::function<void(std::size_t ACount, const std::function<void(std::size_t)>& AWork)>;

  // A sheet AWidth by AHeight (engine units, lower-left corner at the
  // origin); AMaxItems placed parts in the placer at most, 0 = all.
  TSheetWindow(ClipperLib::cInt AWidth, ClipperLib::cInt AHeight, TConfigFor AConfigFor, std::size_t AMaxItems,
               TParallel AParallel)
      : FWidth(AWidth),
        FHeight(AHeight),
        FConfigFor(std::move(AConfigFor)),
        FMaxItems(AMaxItems),
        FParallel(std::move(AParallel)) {
    Open({});
  }

  // Places AItem (kept by the caller while the window lives) or says no.
  bool Pack(TItem& AItem) {
    const bool empty = FPlaced.empty() && FPieces.empty();
    // a placer holding nothing puts a part as it is turned: one is asked
    if (FPlacers.size() == 1 || empty ? !PackInFirst(AItem) : !PackTurnedAtOnce(AItem)) return false;
    FPlaced.push_back(&AItem);
    if (FMaxItems > 0 && FPlaced.size() + FPieces.size() > FMaxItems) Advance();
    return true;
  }

 private:
  bool PackInFirst(TItem& AItem) {
    if (!FPlacers.front()->pack(AItem)) return false;
    const TPile one{AItem};
    for (std::size_t p = 1; p < FPlacers.size(); ++p) FPlacers[p]->preload(one);
    return true;
  }

  // AItem tried in every orientation at once, one placer each; the lowest
  // score wins, the earliest orientation on a tie, as in the engine's loop.
  bool PackTurnedAtOnce(TItem& AItem) {
    // the parts in the placers fill their caches when first read: read them here, on one thread
    auto fill = [](const TItem& AOne) {
      AOne.transformedShape();
      AOne.rightmostTopVertex();
      AOne.leftmostBottomVertex();
      AOne.boundingBox();
      AOne.area();
      AOne.isContourConvex();
    };
    for (const TItem* p : FPlaced) fill(*p);
    for (const TItem& p : FPieces) fill(p);
    std::vector<TItem> tries(FPlacers.size(), AItem);
    std::vector<char> packed(FPlacers.size(), 0);
    FParallel(FPlacers.size(), [&](std::size_t r) { packed[r] = FPlacers[r]->trypack(tries[r]) ? 1 : 0; });
    std::size_t best = FPlacers.size();
    double bestScore = 0.0;
    for (std::size_t r = 0; r < FPlacers.size(); ++r) {
      if (!packed[r]) continue;
      const double score = FScore(tries[r]);
      if (best == FPlacers.size() || score < bestScore) {
        best = r;
        bestScore = score;
      }
    }
    if (best == FPlacers.size()) return false;
    AItem.translation(tries[best].translation());
    AItem.rotation(tries[best].rotation());
    const TPile one{AItem};
    for (const std::unique_ptr<libnest2d::NfpPlacer>& placer : FPlacers) placer->preload(one);
    return true;
  }

  static ClipperLib::cInt Right(const TItem& AItem) { return AItem.boundingBox().maxCorner().X; }
  static ClipperLib::cInt Left(const TItem& AItem) { return AItem.boundingBox().minCorner().X; }

  // The placers for the window from FLeft, holding APile: one per
  // orientation under an objective that leaves the pile where it was put
  // (and threads to run them on), else one for them all.
  void Open(const TPile& APile) {
    FPlacers.clear();
    const libnest2d::Box bin(libnest2d::Point{FLeft, 0}, libnest2d::Point{FWidth, FHeight});
    const TConfig config = FConfigFor(FLeft);
    FScore = config.object_function;
    const bool split = FParallel && FScore && config.rotations.size() > 1 &&
                       config.alignment == TConfig::Alignment::DONT_ALIGN;
    for (std::size_t r = 0; r < (split ? config.rotations.size() : 1); ++r) {
      TConfig one = config;
      if (split) one.rotations = {config.rotations[r]};
      FPlacers.push_back(std::make_unique<libnest2d::NfpPlacer>(bin));
      FPlacers.back()->configure(one);
      FPlacers.back()->preload(APile);
    }
  }

  // The part of AItem right of FLeft, as the convex hulls of its pieces
  // (convex, so the engine's own no-fit polygons serve and none is worked
  // out afresh for every new piece; a concave part loses its pockets by the
  // window's edge).
  void AddPiecesOf(const TItem& AItem, std::deque<TItem>& APieces) const {
    const ClipperLib::Polygon& shape = AItem.transformedShape();
    const libnest2d::Box box = AItem.boundingBox();
    ClipperLib::Clipper clipper;
    clipper.AddPath(shape.Contour, ClipperLib::ptSubject, true);
    clipper.AddPaths(shape.Holes, ClipperLib::ptSubject, true);
    const ClipperLib::cInt bottom = box.minCorner().Y, top = box.maxCorner().Y, right = box.maxCorner().X;
    const ClipperLib::Path keep{{FLeft, bottom}, {right, bottom}, {right, top}, {FLeft, top}};
    clipper.AddPath(keep, ClipperLib::ptClip, true);
    ClipperLib::Paths rings;
    clipper.Execute(ClipperLib::ctIntersection, rings, ClipperLib::pftEvenOdd, ClipperLib::pftNonZero);
    for (ClipperLib::Path& ring : rings) {
      if (!ClipperLib::Orientation(ring) || ring.size() < 3) continue;  // a hole: filled
      ring.push_back(ring.front());  // closed, so the hull is closed too
      ClipperLib::Polygon piece;
      piece.Contour = std::move(ring);
      piece = libnest2d::shapelike::convexHull(piece);
      // a sliver without area (the cut along an edge) keeps nothing out
      if (piece.Contour.size() >= 4 && std::abs(ClipperLib::Area(piece.Contour)) > 0.0)
        APieces.emplace_back(std::move(piece));
    }
  }

  // Moves the window's left edge to the right edge of the older half of
  // what the placer holds (by right edge) and opens a placer for it.
  void Advance() {
    std::vector<ClipperLib::cInt> rights;
    for (const TItem* p : FPlaced) rights.push_back(Right(*p));
    for (const TItem& p : FPieces) rights.push_back(Right(p));
    std::sort(rights.begin(), rights.end());
    const ClipperLib::cInt left = rights[rights.size() - FMaxItems / 2 - 1];
    if (left <= FLeft) return;  // the pile is one column: nothing to leave behind
    FLeft = left;
    FPlacers.clear();
    std::deque<TItem> pieces;
    std::vector<TItem*> placed;
    auto keep = [&](const TItem& AItem, TItem* AWhole) {
      if (Right(AItem) <= FLeft) return;  // behind the window
      if (Left(AItem) >= FLeft) {
        if (AWhole != nullptr) placed.push_back(AWhole);
        else pieces.push_back(AItem);
        return;
      }
      AddPiecesOf(AItem, pieces);
    };
    for (TItem* p : FPlaced) keep(*p, p);
    for (const TItem& p : FPieces) keep(p, nullptr);
    FPieces = std::move(pieces);
    FPlaced = std::move(placed);
    TPile pile;
    for (TItem* p : FPlaced) pile.emplace_back(*p);
    for (TItem& p : FPieces) pile.emplace_back(p);
    Open(pile);
  }

  ClipperLib::cInt FWidth, FHeight;
  ClipperLib::cInt FLeft = 0;  // the window's left edge
  TConfigFor FConfigFor;
  std::size_t FMaxItems;
  TParallel FParallel;
  std::function<double(const TItem&)> FScore;  // the placers' objective; empty: the engine's own
  std::deque<TItem> FPieces;     // what is left in the window of parts cut at its edge
  std::vector<TItem*> FPlaced;   // the caller's items wholly in the window
  std::vector<std::unique_ptr<libnest2d::NfpPlacer>> FPlacers;
};

}  // namespace engine_window
}  // namespace nesting
}  // namespace app
