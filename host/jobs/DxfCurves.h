#pragma once
// The vertex paths of DXF's curve entities: polylines with their bulges, and
// splines and ellipses flattened within a chord tolerance.

#include <string>
#include <vector>

#include "host/geometry/Geometry.h"
#include "host/jobs/DxfReader.h"

namespace host::inline jobs {

struct TPolyPoints {
  std::vector<TBulgeVertex> Vertices;
  bool Closed = false;
  double ZFrom = 0.0, ZTo = 0.0;  // the heights of a 3D polyline's vertices
};

// The most points one curve may be flattened into.
inline constexpr std::size_t MaxCurvePoints = 100'000;

// Each returns "" when AOut holds the path, else why the entity makes none
// (AOut then holds what was made before it gave up: at most MaxCurvePoints).

// An LWPOLYLINE's or a POLYLINE's vertices with their bulges; a polyline that
// was fitted with a curve gives the fitted vertices. A 3D polyline gives its
// vertices flattened onto XY (ZFrom and ZTo say what heights they had);
// meshes make no path.
std::string PolylineVertices(const TDxfEntity& AEntity, TPolyPoints& AOut);

// A SPLINE by its control points, knots and weights (rational or not,
// clamped or periodic) within AChordTol; one given by fit points only makes
// no path.
std::string FlattenSpline(const TDxfEntity& AEntity, double AChordTol, TPolyPoints& AOut);

// An ELLIPSE (or elliptical arc) within AChordTol; a full one is closed.
std::string FlattenEllipse(const TDxfEntity& AEntity, double AChordTol, TPolyPoints& AOut);

}  // namespace host::jobs
