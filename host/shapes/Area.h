#pragma once
// Areas of parts and plates as material figures: the region a part's
// outline encloses less its holes, for utilisation (placed part area over
// plate area).

#include "host/shapes/Shapes.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

// The area enclosed by the closed contours of AShapes, arcs and circles
// exact: contours that an even number of others hold (outer contours) add
// their area, those held by an odd number (holes) take theirs away. Open and
// inactive shapes add nothing; an insert adds the enclosed area of its block
// shapes times the area factor of its block transform (through at most a
// million block shapes, so blocks that place blocks cannot multiply without
// end). Never negative.
NESTHOST_API double EnclosedArea(const TGksShapes& AShapes);

// The enclosed area of a plate's or part's shape list, or, when it holds no
// closed contour, the area of its bounds (a sheet given as open lines).
NESTHOST_API double MaterialArea(const TGksShapes& AShapes);

}  // namespace host::shapes