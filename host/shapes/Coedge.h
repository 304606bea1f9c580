#pragma once
// The shared-edge detector: finds where the outline of one shape runs along
// the outlines of others, so the cutting head can cut a shared edge once.

#include <vector>

#include "host/geometry/Geometry.h"
#include "host/shapes/Shape.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

// One stretch of outline that two shapes share.
struct NESTHOST_API TCoedgeLineResult {
  TGksShape* First = nullptr;   // the single shape given to the collector
  TGksShape* Second = nullptr;  // the list member it shares the stretch with
  // The shared stretch, taken on First's edge: a segment from Start to End
  // when Bulge is 0, else the counter-clockwise arc with that bulge.
  TPoint2D Start;
  TPoint2D End;
  double Bulge = 0.0;
};

class NESTHOST_API TCoedgeCollector {
 public:
  // Tolerance used when none (0 or less) is given.
  static constexpr double DefTolerance = 1e-6;

  // Compares AShape with each shape of AShapes (neither owned; they must
  // outlive the collector). Edges count as shared when they lie on one line
  // (or on one circle: same centre and radius) within ATolerance and overlap
  // for more than ATolerance; touching at a point is not sharing.
  TCoedgeCollector(std::vector<TGksShape*> AShapes, TGksShape* AShape, double ATolerance);

  // Finds the shared stretches, in the current (sheet) coordinates of the
  // shapes' edges (TGksShape::GetEdges); replaces an earlier result.
  void GenerateData();
  // The stretches found by GenerateData, by list member, then by that
  // member's edge order, then by the single shape's edge order.
  const std::vector<TCoedgeLineResult>& GetResult() const { return FResult; }

  // The stretches shared within a group: each member compared with the later
  // members whose bounds come within the tolerance of its own, as one
  // collector per member over those later members finds them and in that
  // order, with each member's bounds and edges computed once.
  static std::vector<TCoedgeLineResult> AmongGroup(const std::vector<TGksShape*>& AMembers,
                                                   double ATolerance);
  double GetTolerance() const { return FTolerance; }

 private:
  std::vector<TGksShape*> FShapes;
  TGksShape* FShape;
  double FTolerance;
  std::vector<TCoedgeLineResult> FResult;
};

}  // namespace host::shapes