#pragma once
// Where the engine should put the next part: the placement objective.

#include <algorithm>

namespace app::inline nesting {

// Packs toward the left edge of the sheet so that its right end stays whole
// and can be kept as a remnant: the candidate's right edge counts first, its
// top edge a little, so that among equally far-right places the lower one
// wins and columns fill from the bottom. Lower scores are better. A place
// outside the usable area scores worse than any inside, the more the
// farther out, so the search is led back in. The candidate's bounds and the
// usable area are in the same units, the usable area's lower-left corner at
// the origin.
struct TEdgeObjective {
  double TopWeight = 0.1;  // how much the top edge counts against the right edge

  double operator()(double ALeft, double ABottom, double ARight, double ATop, double AWidth,
                    double AHeight) const {
    // in one unit for both edges, so a long sheet still fills along its length
    const double score = (ARight + TopWeight * ATop) / (AWidth + TopWeight * AHeight);
    const double outside = std::max(0.0, -ALeft) + std::max(0.0, -ABottom) + std::max(0.0, ARight - AWidth) +
                           std::max(0.0, ATop - AHeight);
    // steeper outside than the score is inside, so no search runs off outward
    return outside > 0.0 ? 2.0 + 2.0 * TopWeight + 10.0 * outside / std::min(AWidth, AHeight) : score;
  }
};

}  // namespace app::nesting
