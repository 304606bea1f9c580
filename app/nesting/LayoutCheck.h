#pragma once
// An independent check of sheet layouts, sharing no geometry code with the
// placer (Boost.Geometry, not the engine's clipper): a nest's layouts pass
// it before they are written, and the tests and the benchmark judge every
// nest by it: every placed part's material (its outer contour less its holes,
// arcs split into chords of a hundredth of the nester's tolerance) is
// tested with Boost.Geometry against every other part on its sheet and
// against the plate less its margin. A part inside another's hole is fine
// when it keeps the gap to the hole's edge.

#include <string>
#include <vector>

#include "host/model/Document.h"

namespace app::inline nesting {

struct TLayoutCheck {
  std::vector<std::string> Faults;  // one line per broken promise, empty when the layouts hold
  int Placed = 0;                   // placed parts over every layout, times its plate amount
};

// What a nest promises, checked on ADocument's layouts: parts do not overlap
// and keep the larger of the plate's gap and their own gap (half each side)
// plus their cutting compensation from one another; they keep the margin and
// half the plate's gap more from the plate's edge; no plate is used more
// often than it exists; a remnant keeps the plate's gap from every part.
// Distances are allowed ATol short.
TLayoutCheck CheckLayouts(const host::TCADNestDocument& ADocument, double ATol = 0.002);

}  // namespace app::nesting
