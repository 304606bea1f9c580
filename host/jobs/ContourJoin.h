#pragma once
// Contours joined from pieces: part drawings often draw an outline as lines
// and arcs that merely meet end to end. Joined, they become the closed
// contours that the job reader marks outer or inner and the nester places.

#include <cstddef>
#include <string>
#include <vector>

#include "host/shapes/Shapes.h"

namespace host::inline jobs {

// How far apart two ends may lie and still be joined, in millimetres.
inline constexpr double DxfJoinTolerance = 0.01;
// How wide a gap may be that is closed when it is all that keeps a contour
// open (reported as healed), in millimetres.
inline constexpr double DxfHealTolerance = 0.1;

// A contour that was closed across a gap wider than the join tolerance.
struct THealedContour {
  std::string Layer;
  double Gap = 0.0;  // the widest distance between two ends it joined
};

struct TJoinResult {
  std::vector<THealedContour> Healed;
};

// Appends to AOut the shapes of AIn with the open pieces (lines, arcs that
// are not full turns, open polylines) joined. The pieces are a graph whose
// nodes are the places where ends meet within ATolerance; its loops become
// closed polylines first (counter-clockwise, from their lowest vertex, on the
// layer most of their pieces are on), outermost first, so that a line that
// only starts on a contour does not break it open. What lies on no loop stays
// open: chains through the nodes where two pieces of one layer meet, a chain
// of one piece the shape it was. A piece drawn twice counts once; a line
// shorter than ATolerance is a point and goes. With AHealTolerance above
// ATolerance, the open chains are joined again within it and each loop that
// closes is kept and reported healed; the rest stay as they were. Every other
// shape is copied; shapes keep the order of AIn, a chain takes the place of
// its earliest piece. The result does not depend on the order of AIn's pieces.
TJoinResult JoinOpenContours(const TGksShapes& AIn, double ATolerance, TGksShapes& AOut, double AHealTolerance = 0.0);

// The widest gap between two ends of the open pieces of AShapes that lie
// nearer each other than any other end (what keeps an outline from closing),
// or -1 with fewer than two such ends or more than MaxGapEnds ends (the
// search takes time in the square of their number). Both ends of one piece
// pair up too, unless the piece is a single straight line. With ALayer given,
// only the pieces on that layer count.
double LargestEndGap(const TGksShapes& AShapes, const std::string* ALayer = nullptr);
inline constexpr std::size_t MaxGapEnds = 4096;

// An outline left open: open pieces of one layer that would make a ring if
// each end were joined to its partner (the end nearest it, to which it is the
// nearest too), with the widest such gap and the ring's bounds.
struct TOpenLoop {
  std::string Layer;
  double Gap = 0.0;
  TRect2D Bounds;
};
// The rings of AShapes' open pieces, layer by layer (none on a layer of more
// than MaxGapEnds ends).
std::vector<TOpenLoop> OpenLoops(const TGksShapes& AShapes);

}  // namespace host::jobs
