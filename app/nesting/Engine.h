#pragma once
// The nesting engine behind one narrow call: footprints in, placements out.
// Only EngineAdapter.cpp sees the engine's own types (EngineAdapter.h).

#include <functional>
#include <vector>

#include "app/nesting/Objective.h"
#include "app/nesting/Outline.h"

namespace host::inline core {
class TOperation;
}  // namespace host::core

namespace app::inline nesting {

// One footprint to place.
struct TEngineItem {
  TRing Outline;           // counter-clockwise, in document units
  std::vector<TRing> Holes;  // counter-clockwise too; smaller parts may go in
  double Inflation = 0.0;  // kept free around the outline on every side
  int Kind = 0;            // items of one kind have the same footprint
};

// Where an item went: outline point p lands on R(Rotation)·p + Offset, in
// the coordinates of the usable area (its lower-left corner at the origin).
struct TEnginePlacement {
  int Bin = -1;  // the sheet, counting from 0; -1 when the item was not placed
  double Rotation = 0.0;
  host::TPoint2D Offset;
};

// Placed parts the engine weighs at most, by default.
inline constexpr std::size_t DefaultWindowItems = 64;
// A job of more copies than LargeJobCopies has the default window halved:
// there the time per part counts most (a 1,000-part job: the first attempt
// in about half the time, on as many sheets).
inline constexpr std::size_t LargeJobCopies = 500;
inline constexpr std::size_t LargeJobWindowItems = DefaultWindowItems / 2;
inline constexpr double DefaultFailedShare = 0.9;

enum class TPlacementObjective {
  Edge,           // TEdgeObjective: toward the left edge, the right end left whole
  EngineDefault,  // the engine's own: the pile compacted around the sheet's centre
};

struct TEngineRun {
  double Width = 0.0;   // the usable area of one sheet
  double Height = 0.0;
  int MaxSheets = 1;    // sheets there are
  std::vector<double> Rotations{0.0};  // radians tried for every item but the first on a sheet
  TPlacementObjective Objective = TPlacementObjective::Edge;
  TEdgeObjective Edge;
  double Accuracy = 0.65;  // the engine's search effort, 0 to 1
  // With the edge objective, the most placed parts of a sheet the engine
  // weighs for the next one (0 = all): what lies far enough behind the pile's
  // front is left out (EngineWindow.h), so a part costs the same however many
  // the sheet already holds.
  std::size_t WindowItems = DefaultWindowItems;
  // A part whose area is at least this share of one that found no room on
  // a sheet does not try that sheet (1 = only as large ones or larger).
  double FailedShare = DefaultFailedShare;
  std::function<bool()> Stop;          // polled; true ends the run early (the rest unplaced)
};

// Concave outlines and holes get no-fit polygons of their own
// (app/nesting/EngineNfp.h): parts interlock, small parts go into holes.
// Places AItems, in their order, on up to MaxSheets sheets; an item that
// fits no sheet, or that a stop left, gets bin -1. Once an item of a kind
// found no room on a sheet, the others of its kind, and items of at least
// FailedShare of its area, do not try that sheet: a sheet only fills up.
// The result has one entry per item, in order.
std::vector<TEnginePlacement> RunEngine(const std::vector<TEngineItem>& AItems, const TEngineRun& ARun);

// Makes AOperation keep one cache of no-fit polygons for every RunEngine
// within it (the attempts of one nest): like outlines met by any attempt
// are worked out once. Without it each run has a cache of its own.
void KeepNfpCache(host::TOperation& AOperation);

// Engine units per document unit: the engine works on integer coordinates.
inline constexpr double EngineScale = 1000.0;

}  // namespace app::nesting
