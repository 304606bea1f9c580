#pragma once
// Room app/cutting: what cutting a sheet layout takes: the closed contours
// of its parts (this file), the order a cutting head takes them in
// (CuttingOrder.h), and the time that takes by a table of cutting
// parameters (CuttingTable.h, CuttingTime.h). It uses app/documents and the
// host.
//
// The closed contours of a shape list as flattened polygons.

#include <vector>

#include "host/geometry/Geometry.h"
#include "host/shapes/Shapes.h"

namespace app::inline cutting {

// One closed contour: its outline as points (arcs split into chords, the
// first point not repeated), its bounds and its exact length.
struct TContour {
  std::vector<host::TPoint2D> Points;
  host::TRect2D Bounds;
  double Length = 0.0;
};

// The active closed contours of AShapes placed by AMatrix, arcs split into
// chords within AChordTol. Inserts add their block's contours under the
// block transform, to a bounded depth and at most a bounded number of
// shapes, so a damaged document's blocks cannot multiply without end.
std::vector<TContour> ClosedContours(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix,
                                     double AChordTol);

// Even-odd containment of AP in the polygon APoints.
bool PolygonContains(const std::vector<host::TPoint2D>& APoints, const host::TPoint2D& AP);

}  // namespace app::cutting
