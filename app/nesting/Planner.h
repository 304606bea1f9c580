#pragma once
// Nests a job: several part orders tried within a time bound, each placed
// plate after plate by the engine, the best kept.

#include <functional>
#include <string>

#include "app/nesting/Engine.h"
#include "app/nesting/Job.h"
#include "app/nesting/Plan.h"

namespace app::inline nesting {

// Which plates a nest takes first.
enum class TPlateChoice {
  Best,   // the one with which the first attempt uses the least plate area (then the fewest sheets)
  Order,  // the plate table's order
};

struct TNestOptions {
  double Seconds = 10.0;  // the time bound of the whole search
  int Rotations = 4;      // evenly spaced orientations; 1 = as drawn
  unsigned Seed = 1;      // for the shaken part orders
  int Threads = 1;        // attempts run side by side
  int Attempts = 0;       // the most orders to try; 0 = as many as the time allows
  TPlacementObjective Objective = TPlacementObjective::Edge;
  TPlateChoice Plates = TPlateChoice::Best;
  // the time left after the part orders compresses the last sheet of each
  // plate (Improve.h), with Attempts set for at most that many searches
  // (rounds of four, rounded up)
  bool Compress = true;
  std::size_t WindowItems = DefaultWindowItems;  // placed parts of a sheet the engine weighs (Engine.h; halved on large jobs)
  bool CommonLine = false;  // copies that may share edges are placed edge to edge (CommonLine.h; NestDocument)
  std::function<void(const std::string&)> Progress;  // one line per attempt that betters the best so far
};

// What every copy of a part keeps free around its outline on a plate: half
// the larger of the plate's and the part's gap, the compensation, and the
// chord tolerance of its footprint (when it has curves).
double CopyClearance(const TJobPart& APart, const TJobPlate& APlate);
// The area of APlate the engine may fill: the sheet less its margin and half
// the plate's gap (the other half is each copy's clearance).
host::TRect2D UsableArea(const TJobPlate& APlate);

// The best plan found: most copies placed, then fewest sheets, then the
// shortest used length on the last sheet of each plate (the largest
// remnant); ties go to the earlier attempt. The first attempt runs alone,
// then rounds of four (on up to Threads threads) while time is left, from
// the ninth attempt on a local search over the order (Orderings.h); a round
// the time bound cuts short counts only when no round finished before it.
// The same options give the same plan whenever the same number of rounds
// finish (always with Attempts set and time to spare), whatever Threads.
TNestPlan PlanNest(const TNestJob& AJob, const TNestOptions& AOptions);

}  // namespace app::nesting
