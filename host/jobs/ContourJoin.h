#pragma once
// Contours joined from pieces: part drawings often draw an outline as lines
// and arcs that merely meet end to end. Joined, they become the closed
// contours that the job reader marks outer or inner and the nester places.

#include <cstddef>

#include "host/shapes/Shapes.h"

namespace host::inline jobs {

// How far apart two ends may lie and still be joined, in millimetres.
inline constexpr double DxfJoinTolerance = 0.01;

// Appends to AOut the shapes of AIn with the open pieces (lines, arcs that
// are not full turns, open polylines) joined: each chain of pieces whose
// ends meet within ATolerance becomes one polyline with the layer of its
// first piece, closed when it returns to where it started. A piece that
// joins nothing stays as it is, and so does every other shape; a line
// shorter than ATolerance is a point and goes. Where more than two ends meet,
// a chain goes on with the nearest one. Shapes keep the order of AIn, a
// chain the place of its first piece.
void JoinOpenContours(const TGksShapes& AIn, double ATolerance, TGksShapes& AOut);

// The widest gap between two ends of the open pieces of AShapes that lie
// nearer each other than any other end (what keeps an outline from closing),
// or -1 with fewer than two such ends or more than MaxGapEnds ends (the
// search takes time in the square of their number). Both ends of one piece
// pair up too, unless the piece is a single straight line.
double LargestEndGap(const TGksShapes& AShapes);
inline constexpr std::size_t MaxGapEnds = 4096;

}  // namespace host::jobs
