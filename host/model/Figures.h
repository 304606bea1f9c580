#pragma once
// The figures a planner works with, computed once from the document model:
// per sheet layout the plate, the parts placed by origin part, utilisation,
// scrap, remnants, cut length and pierces; and the totals of a document.
// The text and JSON views, the drawings and the report all read them from
// here, so every output shows the same numbers.
//
// Lengths are in document units, areas in square units; weights assume
// millimetres (document units and thickness) and a density in kg/dm3.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "host/model/Document.h"
#include "host/model/PlacedParts.h"
#include "nesthost/Api.h"

namespace host::inline model {

// What cutting a shape list takes. Every active closed contour (outer
// contours and holes alike) is cut through: its length counts and it needs
// one pierce. Open shapes (marking, engraving) are not cut through: their
// length is kept apart and they need no pierce. Texts add nothing. Arcs and
// circles count exactly.
struct NESTHOST_API TCutFigures {
  double CutLength = 0.0;
  long long Pierces = 0;
  double MarkLength = 0.0;

  TCutFigures& operator+=(const TCutFigures& AOther);
  // The same cut with lengths times ALengthScale (a part placed at another size).
  TCutFigures Scaled(double ALengthScale) const {
    return {CutLength * ALengthScale, Pierces, MarkLength * ALengthScale};
  }
  // The cut of ACount plates cut alike.
  TCutFigures Times(long long ACount) const {
    const auto n = static_cast<double>(ACount);
    return {CutLength * n, Pierces * ACount, MarkLength * n};
  }
};

// The cut figures of AShapes placed by AMatrix. Inserts count their block's
// shapes under the block transform, through a bounded depth and at most a
// million block shapes.
NESTHOST_API TCutFigures CutFigures(const TGksShapes& AShapes, const TMatrix2D& AMatrix = {});

// The stretches of edge that the pairs of placed parts recorded on AResult
// share, found on the parts' placed outlines, one per stretch.
NESTHOST_API std::vector<TEdge2D> SharedEdgesOf(const TGksNestResult& AResult);

// A remnant of a sheet layout: a plain shape on the layer "Remnant" or
// "ClosedRemnant", material kept for later jobs.
struct NESTHOST_API TRemnantFigures {
  std::string Layer;
  TRect2D Bounds;
  double Width = 0.0;
  double Height = 0.0;
  double Area = 0.0;  // the enclosed area of a closed remnant, else the area of its bounds
};

// How many instances of one origin part a sheet layout holds.
struct NESTHOST_API TPlacedCount {
  int PartIndex = -1;       // index in the document's part table; -1 for a part of none
  std::string Name;         // the origin part's name (the block name for a part of none)
  int PerPlate = 0;         // instances on one plate of the layout
  long long Total = 0;      // PerPlate times the layout's plates
};

// The figures of one sheet layout. Per-plate values describe one plate cut
// to the layout; the layout is cut Plates times.
struct NESTHOST_API TSheetFigures {
  int Index = 0;               // index in the document's result table
  int PlateIndex = -1;         // index of its plate in the plate table, -1 without one
  std::string PlateName;       // "(no plate)" without a plate
  TRect2D PlateBounds;         // the plate's bounds, else the layout's extents
  double PlateWidth = 0.0;     // of PlateBounds
  double PlateHeight = 0.0;
  int Plates = 0;              // plates cut to this layout: the plate amount, never below 0;
                               // 0 when the layout places no part
  int PartCount = 0;           // placed parts on one plate
  std::vector<TPlacedCount> Parts;  // by part table order, then parts of no table entry
  double PlateArea = 0.0;      // the plate's material area, else the area of the extents
  double PartArea = 0.0;       // enclosed area of the placed parts, holes taken away
  double RemnantArea = 0.0;
  double ScrapArea = 0.0;      // plate area less parts and remnants, never below 0; 0 when empty
  std::vector<TRemnantFigures> Remnants;
  TCutFigures CutUp;           // the plate's cut-up lines (layer "PlateCutUpLine"): their length, a pierce each
  TCutFigures Cut;             // every placed part's contours and the cut-up lines, on one plate
  std::vector<TEdge2D> SharedEdges;  // the stretches that parts recorded as sharing edges share
  double SharedEdgeLength = 0.0;     // their length (cut once)

  // The part of the plate the layout uses: the plate area less the remnants
  // that go back to the rack (never below the part area).
  double UsedArea() const { return std::max(PlateArea - RemnantArea, PartArea); }

  // PartArea over PlateArea; 0 without a plate area.
  double Utilisation() const { return PlateArea > 0.0 ? PartArea / PlateArea : 0.0; }
  // PartArea over UsedArea: the utilisation of the used length of the plate.
  double UsedUtilisation() const { return UsedArea() > 0.0 ? PartArea / UsedArea() : 0.0; }
};

// Figures of one origin part of the part table.
struct NESTHOST_API TPartFigures {
  double Area = 0.0;     // outer contours less holes
  TCutFigures Cut;       // cutting one instance
  long long Required = 0;
  long long Placed = 0;  // over every sheet times its plates; a mirrored instance counts for its source
};

// Weights, when the material's density is known.
struct NESTHOST_API TWeightFigures {
  double Density = 0.0;      // kg/dm3
  double PartWeight = 0.0;   // kg of the placed parts
  double PlateWeight = 0.0;  // kg of the plates used
};

// The figures of a whole document.
struct NESTHOST_API TDocumentFigures {
  std::vector<TSheetFigures> Sheets;
  std::vector<TPartFigures> Parts;  // indexed like the part table
  int SheetCount = 0;
  long long PlatesUsed = 0;
  long long Required = 0;
  long long Placed = 0;       // parts of the table placed, over every plate
  double PlateArea = 0.0;     // over every plate used
  double PartArea = 0.0;
  double RemnantArea = 0.0;
  double ScrapArea = 0.0;
  double UsedArea = 0.0;      // over every plate used (TSheetFigures::UsedArea)
  TCutFigures CutUp;          // over every plate used
  TCutFigures Cut;            // over every plate used, cut-up lines included
  double SharedEdgeLength = 0.0;
  std::optional<TWeightFigures> Weight;

  double Utilisation() const { return PlateArea > 0.0 ? PartArea / PlateArea : 0.0; }
  double UsedUtilisation() const { return UsedArea > 0.0 ? PartArea / UsedArea : 0.0; }
};

// What the figures cannot take from the document.
struct NESTHOST_API TFigureSettings {
  // The material's density in kg/dm3; when unset, looked up by the material
  // name (MaterialDensity).
  std::optional<double> Density;
};

// Computes every figure of ADocument. The document must not change while
// the call runs.
NESTHOST_API TDocumentFigures DocumentFigures(const TCADNestDocument& ADocument, const TFigureSettings& ASettings = {});

}  // namespace host::model