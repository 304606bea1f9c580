#pragma once
// The orders in which an attempt hands the parts to the engine. The engine
// places greedily, one part after the other, so the order decides much of
// the result; trying several within the time bound earns its cost.

#include <vector>

#include "app/nesting/Job.h"

namespace app::nesting {

// The part indexes of AJob in the order attempt AAttempt places them, parts
// of higher priority always first. Attempt 0 takes falling footprint area
// (the engine's own order), 1 the longest side, 2 the height, 3 the width;
// later attempts shake the area order with noise drawn from ASeed and the
// attempt number, so the same seed gives the same orders.
std::vector<int> PartOrder(const TNestJob& AJob, int AAttempt, unsigned ASeed);

}  // namespace app::nesting
