#pragma once
// What one nest run works on, taken from a document: every part to place
// with its footprint and how many copies, and every plate with its usable
// area and how many sheets of it there are.

#include <string>
#include <vector>

#include "app/nesting/Outline.h"
#include "host/model/Document.h"

namespace app::inline nesting {

struct TJobPart {
  host::TGksNestPart* Part = nullptr;  // in the document's part table
  int Amount = 0;                      // copies to place
  int Priority = 0;                    // placed before parts of lower priority
  TOutline Outline;                    // in the part's own coordinates
  double Grow = 0.0;                   // cutting compensation the outer contour grows by
  double Gap = 0.0;                    // the part's own gap to its neighbours
};

struct TJobPlate {
  host::TGksNestPlate* Plate = nullptr;  // in the document's plate table
  int Amount = 0;                        // sheets of it
  host::TRect2D Bounds;                  // the sheet
  double Margin = 0.0;                   // kept free along its edges
  double Gap = 0.0;                      // between parts, and between parts and the margin
};

struct TNestJob {
  std::vector<TJobPart> Parts;
  std::vector<TJobPlate> Plates;
};

// Arcs of footprints are split into chords within this distance; the
// footprints with curves are grown by it, so the true curve stays inside.
// Coarser chords give the engine fewer vertices (a disc of 165 gets about
// 60), which its no-fit polygons pay for more than the material does.
inline constexpr double FootprintChordTol = 0.1;

// The most copies one nest places.
inline constexpr long long MaxCopies = 100000;

// The parts and plates of ADocument in table order, skipped ones and those
// with an amount below 1 left out. A part whose shapes enclose no area is
// kept with an empty outline (the planner reports it); one of a thousand
// vertices or more nests as its convex hull. Gaps, margins and compensation
// that are negative or no number count as 0. Raises EParamError when the
// parts ask for more than MaxCopies copies.
TNestJob ReadJob(host::TCADNestDocument& ADocument);

}  // namespace app::nesting
