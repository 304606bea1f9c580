#pragma once
// Contour analysis of a shape list: which closed contours lie inside which,
// and the order in which a cutting head visits the shapes.

#include <cstddef>
#include <vector>

#include "host/geometry/Geometry.h"
#include "host/shapes/Shape.h"
#include "nesthost/Api.h"

namespace host::inline shapes {

// How the closed contours of a list nest. Only active closed shapes take
// part; for any other shape both entries are -1.
struct NESTHOST_API TContourNesting {
  // The index of the innermost contour that holds the shape, or -1.
  std::vector<int> Parent;
  // How many contours hold the shape: 0 for an outer contour of the list.
  std::vector<int> Depth;
};

// One contour holds another when its bounds hold the other's, its area is
// larger, and most of the other's outline points lie inside it (so a hole
// that touches its outer contour is still inside).
NESTHOST_API TContourNesting FindContourNesting(const std::vector<const TGksShape*>& AShapes);

// Ways of ordering shapes for cutting (the method argument of Sort).
inline constexpr int SortNearest = 0;    // greedy nearest start point from where the head is
inline constexpr int SortListOrder = 1;  // list order, under the same rules
// Where open shapes (marking, engraving) go (the second argument of Sort).
inline constexpr int OpenShapesFirst = 0;
inline constexpr int OpenShapesLast = 1;

// The cutting order of AShapes, as indexes into it: active open shapes before
// or after the closed contours (AOpenShapes), inactive shapes last in list
// order. Within a group the head starts at AFrom and moves to each shape's
// end point; ties go to the lower index. With AInnerFirst a contour comes
// only after every contour it holds. Raises EParamError for an unknown
// method or open-shape placement.
NESTHOST_API std::vector<std::size_t> CuttingOrder(const std::vector<const TGksShape*>& AShapes,
                                                   const TPoint2D& AFrom, int AMethod, int AOpenShapes,
                                                   bool AInnerFirst);

}  // namespace host::shapes