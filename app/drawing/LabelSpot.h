#pragma once
// Where the labels of a sheet's placed parts go: each on its own part's
// material, never over a hole, a neighbour or another label. A part's
// material is rasterised once in its own coordinates (TMaterialMask) and
// the search for a spot runs once per origin part, turn and label (the
// other placements take the same spot, moved to where they lie). A part
// with no room for its name carries its legend number; with no room on its
// material either, the number goes into a free spot within its bounds (a
// hole or notch no other part fills); with none of these it stays
// unlabelled and its colour and the legend tell what it is.

#include <cstddef>
#include <string>
#include <vector>

#include "app/drawing/PartDrawing.h"
#include "app/drawing/ShapeDrawing.h"
#include "app/drawing/SheetDrawing.h"
#include "host/geometry/Geometry.h"

namespace app::inline drawing {

// A label's centre and size.
struct TLabelSpot {
  host::TPoint2D Centre;
  TTextFit Fit;
};

// A part's closed contours in its own coordinates as a grid of cells, each
// known to be wholly material (inside an odd number of contours, crossed by
// none), to touch material, or to be clear of it.
class TMaterialMask {
 public:
  // The mask of AShapes, its cells at most 128 along the longer side and at
  // least AMinCell wide.
  TMaterialMask(const host::TGksShapes& AShapes, double AMinCell);

  // Whether the mask holds any contour.
  bool Known() const { return FColumns > 0; }
  // Whether the box ABox, given in sheet coordinates and mapped back into the
  // mask's by AInverse, lies on whole material cells only (its mapped bounds,
  // exact for quarter turns, else on the safe side).
  bool Holds(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const;
  // Whether the mapped box touches no material cell.
  bool Clear(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const;

 private:
  struct TRange {
    int I0, J0, I1, J1;  // cells, inclusive
    bool Inside;         // the whole box lies over the grid
  };
  TRange Cells(const host::TMatrix2D& AInverse, const host::TRect2D& ABox) const;
  int Count(const std::vector<int>& ATable, const TRange& ARange) const;

  host::TPoint2D FOrigin;
  double FCell = 1.0;
  int FColumns = 0, FRows = 0;
  std::vector<int> FNotFull;  // summed-area tables, (FColumns + 1) x (FRows + 1)
  std::vector<int> FTouched;
};

// One label of a sheet drawing.
struct TPlacedLabel {
  std::size_t Part = 0;  // in host::PlacedPartsOf order
  std::string Text;
  bool Number = false;   // the legend number in place of the name
  host::TPoint2D Centre;
  TTextFit Fit;
  host::TRect2D Box;     // the box its letters and their halo cover
};

// The labels of AResult's placed parts, in sheet coordinates, at least
// ASizes.Smallest and at most ASizes.Normal in size. ANames holds each
// placed part's name, ANumbers its legend number ("" for none).
std::vector<TPlacedLabel> PlaceLabels(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult,
                                      const std::vector<std::string>& ANames, const std::vector<std::string>& ANumbers,
                                      const TTextSizes& ASizes);

// The geometry a placed part's label is placed on: its block's shapes under
// the block transform, shared by every placement of the part, when the block
// is found and lies where the part's own shapes do; else the part's own.
TPlacedShapes LabelGeometry(const host::TGksNestedPart& APart, const host::TGksCADBlockTable* ABlocks);

}  // namespace app::drawing
