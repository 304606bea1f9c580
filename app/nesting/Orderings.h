#pragma once
// The orders in which an attempt hands the parts to the engine. The engine
// places greedily, one part after the other, so the order decides much of
// the result; trying several within the time bound earns its cost.

#include <vector>

#include "app/nesting/Job.h"

namespace app::inline nesting {

// The copies attempt AAttempt places, in order, as part indexes of AJob
// (each part as often as its amount; parts without an outline left out),
// parts of higher priority always first. Attempt 0 takes falling footprint
// area (the engine's own order), 1 the longest side, 2 the height, 3 the
// width, each part's copies one after the other; later attempts shake the
// area order copy by copy with noise drawn from ASeed and the attempt
// number, so copies of parts of like size mix, and the same seed gives the
// same orders.
std::vector<int> CopyOrder(const TNestJob& AJob, int AAttempt, unsigned ASeed);

// How much the top edge counts in attempt AAttempt's objective: the first
// attempts keep the default, later ones try a little more and a little less.
double AttemptTopWeight(int AAttempt);

}  // namespace app::nesting
