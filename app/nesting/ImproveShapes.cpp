#include "app/nesting/ImproveShapes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <clipper.hpp>

#include "app/nesting/Engine.h"

namespace app::inline nesting {

namespace {

ClipperLib::Path ToGrid(const TRing& ARing) {
  ClipperLib::Path path;
  path.reserve(ARing.size());
  for (const host::TPoint2D& p : ARing)
    path.push_back({static_cast<ClipperLib::cInt>(std::llround(p.X * EngineScale)),
                    static_cast<ClipperLib::cInt>(std::llround(p.Y * EngineScale))});
  return path;
}

TRing FromGrid(const ClipperLib::Path& APath) {
  TRing ring;
  ring.reserve(APath.size());
  for (const ClipperLib::IntPoint& p : APath)
    ring.push_back({static_cast<double>(p.X) / EngineScale, static_cast<double>(p.Y) / EngineScale});
  return ring;
}

// ARing turned by AAngle and grown by AGrow on every side (mitred corners,
// so the grown polygon holds every point within AGrow of the outline), on
// the grid; the largest outer ring when growth leaves several.
ClipperLib::Path PosePath(const TRing& ARing, double AGrow, double AAngle) {
  TRing turned;
  turned.reserve(ARing.size());
  for (const host::TPoint2D& p : ARing) turned.push_back(p.RotateBy(AAngle));
  ClipperLib::Path path = ToGrid(turned);
  if (!ClipperLib::Orientation(path)) ClipperLib::ReversePath(path);
  if (AGrow <= 0.0) return path;
  ClipperLib::ClipperOffset offset;
  offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
  ClipperLib::Paths grown;
  // a grid step more, so rounding to the grid never takes from the clearance
  offset.Execute(grown, std::ceil(AGrow * EngineScale) + 1.0);
  ClipperLib::Path largest;
  double area = 0.0;
  for (ClipperLib::Path& ring : grown)
    if (ClipperLib::Area(ring) > area) {
      area = ClipperLib::Area(ring);
      largest = std::move(ring);
    }
  return largest.empty() ? path : largest;
}

}  // namespace

TOverlapRegion::TOverlapRegion(std::vector<TRing> ARings) {
  for (const TRing& ring : ARings) {
    if (ring.size() < 3) continue;
    for (std::size_t i = 0, n = ring.size(); i < n; ++i) {
      const host::TPoint2D& a = ring[i];
      const host::TPoint2D& b = ring[(i + 1) % n];
      FEdges.push_back({a.X, a.Y, b.X, b.Y});
      FBounds.Include(a);
    }
  }
  if (FEdges.empty()) return;
  // every edge listed in each slab its height range meets
  FSlabCount = std::clamp<std::size_t>(FEdges.size() / 4, 1, 64);
  FSlabHeight = std::max(FBounds.Height() / static_cast<double>(FSlabCount), 1e-12);
  std::vector<std::vector<std::uint32_t>> lists(FSlabCount);
  for (std::size_t e = 0; e < FEdges.size(); ++e) {
    const TEdge& edge = FEdges[e];
    const std::size_t lo = Slab(std::min(edge.Y0, edge.Y1)), hi = Slab(std::max(edge.Y0, edge.Y1));
    for (std::size_t k = lo; k <= hi; ++k) lists[k].push_back(static_cast<std::uint32_t>(e));
  }
  FSlabStart.push_back(0);
  for (const auto& list : lists) {
    FSlabEdges.insert(FSlabEdges.end(), list.begin(), list.end());
    FSlabStart.push_back(static_cast<std::uint32_t>(FSlabEdges.size()));
  }
}

std::size_t TOverlapRegion::Slab(double AY) const {
  const double k = std::floor((AY - FBounds.Min.Y) / FSlabHeight);
  return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(FSlabCount - 1)));
}

double TOverlapRegion::Depth(const host::TPoint2D& AAt) const {
  if (FBounds.Empty || AAt.X <= FBounds.Min.X || AAt.X >= FBounds.Max.X || AAt.Y <= FBounds.Min.Y ||
      AAt.Y >= FBounds.Max.Y)
    return 0.0;
  // The winding number of the rings around the point: material runs
  // counter-clockwise and pockets clockwise, so it is 1 in the material and
  // 0 in a pocket. Only the edges of the point's slab can cross its ray.
  const std::size_t slab = Slab(AAt.Y);
  int winding = 0;
  for (std::uint32_t k = FSlabStart[slab]; k < FSlabStart[slab + 1]; ++k) {
    const TEdge& e = FEdges[FSlabEdges[k]];
    if ((e.Y0 <= AAt.Y) == (e.Y1 <= AAt.Y)) continue;
    if (AAt.X < e.X0 + (AAt.Y - e.Y0) * (e.X1 - e.X0) / (e.Y1 - e.Y0)) winding += e.Y1 > e.Y0 ? 1 : -1;
  }
  if (winding <= 0) return 0.0;
  // the nearest edge: slabs outward from the point's until they lie farther than it
  double nearest = std::numeric_limits<double>::max();
  auto scan = [&](std::size_t AS) {
    for (std::uint32_t k = FSlabStart[AS]; k < FSlabStart[AS + 1]; ++k) {
      const TEdge& e = FEdges[FSlabEdges[k]];
      const double dx = e.X1 - e.X0, dy = e.Y1 - e.Y0;
      const double len2 = dx * dx + dy * dy;
      const double t = len2 > 0.0 ? std::clamp(((AAt.X - e.X0) * dx + (AAt.Y - e.Y0) * dy) / len2, 0.0, 1.0) : 0.0;
      const double ex = e.X0 + t * dx - AAt.X, ey = e.Y0 + t * dy - AAt.Y;
      nearest = std::min(nearest, ex * ex + ey * ey);
    }
  };
  scan(slab);
  const std::size_t count = FSlabCount;
  for (std::size_t d = 1; d < count; ++d) {
    const double below = AAt.Y - (FBounds.Min.Y + static_cast<double>(slab + 1 - d) * FSlabHeight);
    const double above = FBounds.Min.Y + static_cast<double>(slab + d) * FSlabHeight - AAt.Y;
    const bool down = d <= slab && below * below < nearest;
    const bool up = slab + d < count && above * above < nearest;
    if (!down && !up) break;
    if (down) scan(slab - d);
    if (up) scan(slab + d);
  }
  return std::sqrt(nearest);
}

TPoseSet::TPoseSet(const std::vector<TRing>& AOutlines, const std::vector<double>& AGrow,
                   const std::vector<double>& AAngles)
    : FAngles(std::max<std::size_t>(AAngles.size(), 1)) {
  for (std::size_t k = 0; k < AOutlines.size(); ++k)
    for (std::size_t a = 0; a < FAngles; ++a) {
      TPoseShape shape;
      if (AOutlines[k].size() >= 3) {
        shape.Ring = FromGrid(PosePath(AOutlines[k], AGrow[k], AAngles.empty() ? 0.0 : AAngles[a]));
        for (const host::TPoint2D& p : shape.Ring) shape.Bounds.Include(p);
        shape.Area = RingArea(shape.Ring);
        shape.Size = std::max(shape.Bounds.Width(), shape.Bounds.Height());
      }
      FShapes.push_back(std::move(shape));
    }
  FRegions.resize(FShapes.size() * FShapes.size());
}

const TOverlapRegion& TPoseSet::Region(std::size_t AStill, std::size_t AMoving) {
  const std::size_t at = AStill * FShapes.size() + AMoving;
  {
    const std::lock_guard<std::mutex> lock(FMutex);
    if (FRegions[at]) return *FRegions[at];
  }
  // The places of the moving pose's origin where it overlaps the still one:
  // every edge of the still polygon swept along every edge of the moving one
  // turned about (the two boundaries crossing), and each polygon shifted by
  // points of the other (one wholly inside the other). Shifted by several
  // points spread around it, not by one: with one, the covered interior can
  // just touch the swept band, and rounding leaves a sliver between them
  // that would read as a pocket.
  const ClipperLib::Path still = ToGrid(FShapes[AStill].Ring);
  ClipperLib::Path moving = ToGrid(FShapes[AMoving].Ring);
  for (ClipperLib::IntPoint& p : moving) p = {-p.X, -p.Y};
  ClipperLib::Paths swept;
  ClipperLib::MinkowskiSum(moving, still, swept, true);
  ClipperLib::Clipper clipper;
  clipper.AddPaths(swept, ClipperLib::ptSubject, true);
  auto addShifted = [&clipper](const ClipperLib::Path& APath, const ClipperLib::Path& ABy) {
    constexpr std::size_t Shifts = 8;
    const std::size_t step = std::max<std::size_t>(1, ABy.size() / Shifts);
    for (std::size_t k = 0; k < ABy.size(); k += step) {
      ClipperLib::Path shifted = APath;
      for (ClipperLib::IntPoint& p : shifted) p = {p.X + ABy[k].X, p.Y + ABy[k].Y};
      clipper.AddPath(shifted, ClipperLib::ptSubject, true);
    }
  };
  addShifted(still, moving);
  addShifted(moving, still);
  ClipperLib::Paths united;
  clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  // pockets of no real area are rounding, not room
  constexpr double SliverArea = 1e-4 * EngineScale * EngineScale;
  std::erase_if(united, [](const ClipperLib::Path& ARing) { return ClipperLib::Area(ARing) < 0.0 && -ClipperLib::Area(ARing) < SliverArea; });
  std::vector<TRing> rings;
  for (const ClipperLib::Path& ring : united) rings.push_back(FromGrid(ring));
  auto region = std::make_unique<TOverlapRegion>(std::move(rings));
  const std::lock_guard<std::mutex> lock(FMutex);
  if (!FRegions[at]) FRegions[at] = std::move(region);
  return *FRegions[at];
}

bool ClearOfEachOther(const TPoseSet& APoses, const std::vector<std::size_t>& APose,
                      const std::vector<host::TPoint2D>& AAt) {
  auto placed = [&](std::size_t AI) {
    TRing ring = APoses.Shape(APose[AI]).Ring;
    for (host::TPoint2D& p : ring) p += AAt[AI];
    return ToGrid(ring);
  };
  for (std::size_t i = 0; i < APose.size(); ++i)
    for (std::size_t j = i + 1; j < APose.size(); ++j) {
      host::TRect2D a = APoses.Shape(APose[i]).Bounds, b = APoses.Shape(APose[j]).Bounds;
      a.Min += AAt[i];
      a.Max += AAt[i];
      b.Min += AAt[j];
      b.Max += AAt[j];
      if (!a.Intersects(b)) continue;
      ClipperLib::Clipper clipper;
      clipper.AddPath(placed(i), ClipperLib::ptSubject, true);
      clipper.AddPath(placed(j), ClipperLib::ptClip, true);
      ClipperLib::Paths common;
      clipper.Execute(ClipperLib::ctIntersection, common, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      double area = 0.0;
      for (const ClipperLib::Path& r : common) area += ClipperLib::Area(r);
      // touching copies share a band a few grid steps wide along their contact
      const double allowed = 0.01 * std::min(APoses.Shape(APose[i]).Size, APoses.Shape(APose[j]).Size);
      if (area / (EngineScale * EngineScale) > allowed) return false;
    }
  return true;
}

}  // namespace app::nesting
