#pragma once
// What one nest run works on, taken from a document: every part to place
// with its footprint and how many copies, and every plate with its usable
// area and how many sheets of it there are.

#include <string>
#include <vector>

#include "app/nesting/Engine.h"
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
  bool TooThin = false;                // its outline is thinner than MinFeature: kept empty
  int Copies = 1;                      // copies of the part one placed item stands for (a block of them, CommonLine.h)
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

// Outlines of more vertices than this are simplified for the search within
// FootprintChordTol (and grown by it, so the true outline stays inside); the
// layouts keep the true outline.
inline constexpr std::size_t SimplifyFromVertices = 64;

// The smallest width, height and hole a nest works with (the engine's unit):
// a part thinner than this has no usable area, a hole narrower is ignored.
inline constexpr double MinFeature = 1.0 / EngineScale;
// The largest plate side, and the farthest a part's outline may lie from its
// origin: the engine's integer coordinates, and the products it forms of
// them, stay well inside their range.
inline constexpr double MaxExtent = 100000.0;

// The parts and plates of ADocument in table order, skipped ones and those
// with an amount below 1 left out. A part whose shapes enclose no area, or
// whose outline is thinner than MinFeature (TooThin), is kept with an empty
// outline (the planner reports it); one of a thousand vertices or more nests
// as its convex hull. Gaps, margins and compensation that are negative or no
// number count as 0. Raises EParamError, naming the part or plate, when the
// parts ask for more than MaxCopies copies, when an outline or plate has a
// coordinate that is no finite number, or when a plate side or a part's
// outline reaches past MaxExtent.
TNestJob ReadJob(host::TCADNestDocument& ADocument);

}  // namespace app::nesting
