#pragma once
// The order a cutting head takes the contours of one plate in: inner
// contours before the contour they lie in (a hole before its part's outline,
// a part in another's hole before that hole), of the contours free to go
// the nearest next, the plate's cut-up lines last; and the rapid moves
// between them.

#include <vector>

#include "host/geometry/Geometry.h"
#include "host/model/Document.h"

namespace app::inline cutting {

struct TCutStep {
  int Part = -1;          // the placed part's index in host::PlacedPartsOf, -1 for a cut-up line
  bool Inner = false;     // a contour inside another one of the same part (a hole)
  host::TPoint2D Pierce;  // where the cut starts: a contour's first point, a line's nearer end
  host::TPoint2D End;     // where it ends: the pierce point again for a closed contour
  double Length = 0.0;
};

struct TCuttingOrder {
  host::TPoint2D Home;           // where the head starts: the plate's lower left corner
  std::vector<TCutStep> Steps;   // in cutting order
  double RapidLength = 0.0;      // from Home through every pierce point, in document units
};

// The cutting order of one plate of AResult, a layout of ADocument.
TCuttingOrder CuttingOrder(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult);

}  // namespace app::cutting
