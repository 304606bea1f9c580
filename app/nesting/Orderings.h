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

// What one attempt tries: its copies in order and its objective's weight.
struct TOrdering {
  std::vector<int> Copies;  // part indexes of AJob, as CopyOrder gives them
  double TopWeight = 0.1;
};

// Attempts before this one try the orders above; from it on, the search
// goes on from the best order found (Neighbour).
inline constexpr int FirstNeighbourAttempt = 8;

// The ordering attempt AAttempt tries when it does not start from another
// (CopyOrder and AttemptTopWeight).
TOrdering AttemptOrdering(const TNestJob& AJob, int AAttempt, unsigned ASeed);

// A neighbour of AFrom for attempt AAttempt: one to three moves, each
// swapping two copies of different parts not far apart or taking one copy
// to another place, never across priorities; now and then another weight
// (from 0.02 to 1).
// Drawn from ASeed and the attempt number, so the same seed gives the same
// neighbours.
TOrdering Neighbour(const TNestJob& AJob, const TOrdering& AFrom, int AAttempt, unsigned ASeed);

}  // namespace app::nesting
