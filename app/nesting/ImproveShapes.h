#pragma once
// The geometry of the compression phase (Improve.h): every part in every
// orientation as the polygon it keeps free (its outline turned and grown by
// its clearance), and the no-fit polygon of every pair of them, from which
// how deep two placed copies overlap is read off directly. Coordinates are
// document units; the polygons are worked out on the engine's integer grid.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "app/nesting/Outline.h"

namespace app::inline nesting {

// One part in one orientation: its outline turned and grown, placed at
// offset p as ring + p.
struct TPoseShape {
  TRing Ring;  // counter-clockwise
  host::TRect2D Bounds;
  double Area = 0.0;
  double Size = 0.0;  // the longer side of its bounds
};

// A region of the plane: the positions of one copy, relative to another,
// at which the two overlap. Its rings are counter-clockwise for material
// and clockwise for the pockets within it (places where one copy fits into
// a recess of the other).
class TOverlapRegion {
 public:
  explicit TOverlapRegion(std::vector<TRing> ARings);

  // How far AAt lies inside the region: the distance to its boundary, 0
  // outside (the shortest move that takes the two copies apart).
  double Depth(const host::TPoint2D& AAt) const;
  const host::TRect2D& Bounds() const { return FBounds; }

 private:
  struct TEdge {
    double X0, Y0, X1, Y1;
  };
  // the horizontal slab of the bounds AY lies in
  std::size_t Slab(double AY) const;
  std::vector<TEdge> FEdges;
  // the edges meeting each horizontal slab of the bounds, slab after slab
  std::vector<std::uint32_t> FSlabEdges;
  std::vector<std::uint32_t> FSlabStart;  // where each slab's list begins, one more at the end
  std::size_t FSlabCount = 0;
  double FSlabHeight = 1.0;
  host::TRect2D FBounds;
};

// The poses of a set of parts (each in each of a set of orientations) and
// the overlap regions of every pair of poses, worked out when first asked
// for. Shared by searches running side by side: a region is the same
// whoever works it out first.
class TPoseSet;

// A second look at a layout by another way than the overlap regions: the
// posed polygons of every two copies whose bounds meet intersected, and
// true when none of them share more than a rounding's worth of area.
bool ClearOfEachOther(const TPoseSet& APoses, const std::vector<std::size_t>& APose,
                      const std::vector<host::TPoint2D>& AAt);

class TPoseSet {
 public:
  // AOutlines[k] grown by AGrow[k], turned by each of AAngles.
  TPoseSet(const std::vector<TRing>& AOutlines, const std::vector<double>& AGrow, const std::vector<double>& AAngles);

  std::size_t Count() const { return FShapes.size(); }
  std::size_t Angles() const { return FAngles; }
  // pose index of part AKind turned by its AAngle-th angle
  std::size_t Pose(std::size_t AKind, std::size_t AAngle) const { return AKind * FAngles + AAngle; }
  const TPoseShape& Shape(std::size_t APose) const { return FShapes[APose]; }

  // The offsets of pose AMoving, relative to pose AStill placed at the
  // origin, at which the two overlap.
  const TOverlapRegion& Region(std::size_t AStill, std::size_t AMoving);

 private:
  std::size_t FAngles;
  std::vector<TPoseShape> FShapes;
  std::mutex FMutex;
  std::vector<std::unique_ptr<TOverlapRegion>> FRegions;  // AStill * Count() + AMoving
};

}  // namespace app::nesting
