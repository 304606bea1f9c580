#pragma once
// The open pieces of a drawing (lines, arcs, open polylines) as a graph: its
// nodes are the places where ends meet within a tolerance, its edges the
// pieces. Closed contours come out of it first, outermost first, so a line
// that merely starts on a contour (a bend, centre or leader line) never
// breaks it open; what lies on no loop stays open. The result does not
// depend on the order of the pieces (docs/dxf.md states the rule).

#include <cstddef>
#include <string>
#include <vector>

#include "host/geometry/Geometry.h"

namespace host::inline jobs {

using TPath = std::vector<TBulgeVertex>;  // the last vertex's bulge is not used

struct TJoinPiece {
  TPath Path;          // at least two vertices, finite
  std::string Layer;   // chains of open pieces do not run across layers
};

struct TJoinedChain {
  TPath Path;
  bool Closed = false;  // a closed path does not repeat its first vertex
  // The pieces it is made of, ascending (twins of a piece drawn twice
  // included), and the one whose layer it takes (the layer most of its
  // pieces are on).
  std::vector<std::size_t> Pieces;
  std::size_t LayerPiece = 0;
  // The widest distance between two ends it joined (the closing one too).
  double Gap = 0.0;
};

// The contours and open chains of APieces: ends within AJoinTol meet, and
// pieces whose vertices all lie within ASameTol of another's (in either
// direction) are one piece drawn twice and count once. A closed chain runs
// counter-clockwise from its lowest vertex (least x, then least y); an open
// one starts at its lower end. Every piece is in exactly one chain.
std::vector<TJoinedChain> JoinPieces(const std::vector<TJoinPiece>& APieces, double AJoinTol, double ASameTol);

}  // namespace host::jobs
