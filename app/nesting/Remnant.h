#pragma once
// The piece of a sheet a shop keeps: the unused end right of the nested
// parts, cut off along a line across the sheet.

#include <optional>

#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"

namespace app::inline nesting {

// The smallest remnant worth keeping, as a share of the sheet's area.
inline constexpr double DefaultRemnantShare = 0.20;

struct TRemnant {
  host::TRect2D Area;  // the kept piece: from the cut to the sheet's right edge
  double CutX = 0.0;   // where the cut-up line runs across the sheet
};

// The right end of ASheet from the plate's gap past its rightmost part to
// the sheet's edge, when it is larger than AMinShare of the sheet.
std::optional<TRemnant> SheetRemnant(const TNestJob& AJob, const TPlannedSheet& ASheet, double AMinShare);

// The bounds of APart's outline placed as ACopy says.
host::TRect2D CopyBounds(const TJobPart& APart, const TPlacedCopy& ACopy);

}  // namespace app::nesting
