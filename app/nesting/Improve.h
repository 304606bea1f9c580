#pragma once
// The improvement phase after the construction: one sheet's layout
// compressed toward the sheet's left edge, so that the used length shrinks
// and the remnant grows. The sheet is made shorter than its layout needs,
// the copies sticking out are moved in, and the overlaps that makes are
// taken away again by moving one overlapping copy at a time to where it
// overlaps least (weighted, the weights of pairs that stay overlapped
// growing, so the search leaves local minima). A layout without overlap
// becomes the new best and the sheet shrinks again; when none is found the
// step gets smaller. Of the searches run side by side in a round, half
// start by letting two copies trade places, so the search does not stay
// with the arrangement it started from. Overlaps are read off the no-fit polygons of the pairs
// (ImproveShapes.h).

#include <functional>
#include <vector>

#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"

namespace app::inline nesting {

// Searches side by side in every round, a fixed number, so the steps taken
// do not depend on the thread count.
inline constexpr int CompressSearches = 4;

struct TCompressRun {
  std::vector<double> Rotations{0.0};  // radians a copy may be turned to
  unsigned Seed = 1;
  int MaxRounds = 0;           // rounds of CompressSearches searches at most; 0 = until Stop
  std::function<bool()> Stop;  // polled; true ends the phase with the best layout so far
};

struct TCompressResult {
  double LengthBefore = 0.0;  // from the usable area's left edge to the farthest grown outline
  double LengthAfter = 0.0;
  int Rounds = 0;             // rounds run to their end
  bool Skipped = false;       // the sheet was left alone (see CompressSheet)
};

// Moves the copies of ASheet (a sheet of AJob's plate ASheet.Plate) so that
// the sheet's used length is shorter, keeping every copy inside the usable
// area and clear of the others by its clearance (CopyClearance), each
// turned only to one of ARun.Rotations. The sheet keeps its layout when no
// shorter one is found, and is skipped when a copy's orientation is not one
// of ARun.Rotations or when its copies overlap as outer contours (a part
// placed in another's hole). Runs on the threads of the calling operation;
// the same AJob, sheet and ARun give the same result whenever the rounds
// finish (always with MaxRounds set and time to spare), whatever the thread
// count.
TCompressResult CompressSheet(const TNestJob& AJob, TPlannedSheet& ASheet, const TCompressRun& ARun);

// False when CompressSheet would skip ASheet (see above).
bool CanCompress(const TNestJob& AJob, const TPlannedSheet& ASheet, const std::vector<double>& ARotations);

}  // namespace app::nesting
