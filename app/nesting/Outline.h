#pragma once
// The footprint of a part for nesting: its outer contour and its holes as
// polygons, flattened from the part's shapes.

#include <vector>

#include "host/geometry/Geometry.h"
#include "host/shapes/Shapes.h"

namespace app::inline nesting {

// A closed polygon; the first point is not repeated.
using TRing = std::vector<host::TPoint2D>;

struct TOutline {
  TRing Outer;               // counter-clockwise
  std::vector<TRing> Holes;  // counter-clockwise too; each lies inside Outer
  double Area = 0.0;         // the outer contour's area less the holes'
  double ChordTol = 0.0;     // how far chords may lie inside the true curves; 0 for straight outlines
  bool Empty() const { return Outer.size() < 3; }
};

// The footprint of AShapes with arcs split into chords within AChordTol.
// With one outer contour holding every other contour, that contour with the
// contours directly inside it as holes; with several outer contours (or
// open lines beside the one), the convex hull of every point, with no holes.
// Empty when the shapes enclose no area: no closed contour at all (open
// lines only, such as an outline with a gap) or none with an area.
TOutline PartOutline(const host::TGksShapes& AShapes, double AChordTol);

// The signed area of a ring (positive counter-clockwise).
double RingArea(const TRing& ARing);
// The convex hull of APoints, counter-clockwise.
TRing ConvexHull(std::vector<host::TPoint2D> APoints);
// ARing with the vertices left out that lie within ATolerance of the line
// through the ones kept (Douglas-Peucker): every point of ARing lies within
// ATolerance of the result. At least three vertices stay.
TRing Simplified(const TRing& ARing, double ATolerance);

}  // namespace app::nesting
