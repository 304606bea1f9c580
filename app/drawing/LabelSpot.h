#pragma once
// Where a placed part's label goes: on its material, not over a hole or the
// open corner of an L, found among a few candidate points of its bounds.

#include <cstddef>
#include <map>

#include "app/drawing/PartDrawing.h"
#include "app/drawing/ShapeDrawing.h"
#include "host/geometry/Geometry.h"

namespace app::inline drawing {

struct TLabelSpot {
  host::TPoint2D Centre;
  TTextFit Fit;
};

// The centre and size of a label of AGlyphs characters on APlaced (whose
// bounds are ABounds), at most AMax. The label is sized and turned as it
// would be on the whole bounds (FitText); when at that size it does not lie
// on the part's material at the bounds' centre, the candidate points of a
// grid over the bounds that are on the material are tried and the one that
// carries the largest label of at least AMin on material wins. Material is
// what an odd number of the part's closed polylines and circles enclose
// (holes stay holes). When no candidate carries AMin, or the part has no
// such contours, the label stays centred on the bounds at its full size.
TLabelSpot LabelSpot(const TPlacedShapes& APlaced, const host::TRect2D& ABounds, std::size_t AGlyphs, double AMin,
                     double AMax);

// LabelSpot for the many placements of a sheet: placements of the same
// shapes under the same turn, mirror and scale share one search, moved to
// where each lies.
class TLabelSpots {
 public:
  TLabelSpot Find(const TPlacedShapes& APlaced, const host::TRect2D& ABounds, std::size_t AGlyphs, double AMin,
                  double AMax);

 private:
  struct TKey {
    const void* Shapes;
    double A, B, C, D;
    std::size_t Glyphs;
    double Min, Max;
    bool operator<(const TKey& AOther) const;
  };
  // the spot's centre as an offset from the bounds' centre
  std::map<TKey, TLabelSpot> FFound;
};

}  // namespace app::drawing
