#pragma once
// The geometry of a DXF part drawing as shapes of the document model, in
// millimetres: lines, arcs, circles and polylines with bulges as they are,
// splines and ellipses as polylines within a chord tolerance, texts as
// texts, inserts of blocks replaced by the block's shapes placed, layers
// kept as the shapes' layers. What cannot be made is reported, one message
// per entity (docs/dxf.md).

#include <string>
#include <vector>

#include "host/jobs/DxfReader.h"
#include "host/shapes/Shapes.h"

namespace host::inline jobs {

// How far a polyline made of a spline or an ellipse may stray from the
// curve, in millimetres.
inline constexpr double DxfChordTolerance = 0.01;
// Inserts nest at most this deep; deeper ones are reported and left out.
inline constexpr int MaxDxfInsertDepth = 16;
// The most shapes one drawing may make, and the most entities it may place
// through inserts (inserts multiply both).
inline constexpr long MaxDxfShapes = 1'000'000;
// The most polyline vertices one drawing may make, flattened curves included.
inline constexpr std::size_t MaxDxfPoints = 4'000'000;

// The factor from the drawing's units ($INSUNITS) to millimetres; 0 for a
// code that names no length unit we know. Unitless drawings (0) count as
// millimetres, or inches when $MEASUREMENT says imperial.
double DxfUnitsToMillimetres(int AInsUnits, int AMeasurement);

struct TDxfShapesResult {
  // One line per entity that could not be made: what it is, where, and why.
  std::vector<std::string> Problems;
};

// Appends the shapes of AFile's model-space entities to AShapes, in
// millimetres. Raises EReadError when the drawing makes more than
// MaxDxfShapes shapes or visits more entities through its inserts, more
// than MaxDxfPoints polyline vertices, or names units that are not lengths.
TDxfShapesResult DxfShapes(const TDxfFile& AFile, TGksShapes& AShapes);

}  // namespace host::jobs
