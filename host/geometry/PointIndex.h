#pragma once
// Nearest-point search over a fixed set of points that are switched on and
// off: a k-d tree that keeps, for every subtree, how many of its points are
// on and the lowest number among them. A query costs about log n for points
// spread over the plane, so a greedy tour over n points takes n log n where
// comparing every remaining point each step took n^2.

#include <cstddef>
#include <limits>
#include <vector>

#include "host/geometry/Geometry.h"

namespace host::inline geometry {

class TPointIndex {
 public:
  static constexpr std::size_t None = std::numeric_limits<std::size_t>::max();

  // Indexes APoints; point i is numbered i. Every point starts off.
  explicit TPointIndex(std::vector<TPoint2D> APoints);

  void SetOn(std::size_t APoint, bool AOn);
  // The point that is on and nearest to AFrom, the lowest number among equally
  // near ones; None when every point is off.
  std::size_t Nearest(const TPoint2D& AFrom) const;

 private:
  struct TNode {
    TRect2D Box;             // of every point of the subtree
    std::size_t On = 0;      // points of the subtree that are on
    std::size_t Lowest = None;  // the lowest number among them
  };

  void Build(std::size_t ALow, std::size_t AHigh);
  void Update(std::size_t ALow, std::size_t AHigh, std::size_t AAt);
  void Search(std::size_t ALow, std::size_t AHigh, const TPoint2D& AFrom, double& ABest,
              std::size_t& ABestPoint) const;
  void Recount(std::size_t ALow, std::size_t AHigh);

  std::vector<TPoint2D> FPoints;
  std::vector<bool> FOn;
  std::vector<std::size_t> FOrder;     // point numbers in tree order; a subtree is a range of it
  std::vector<std::size_t> FPosition;  // where each point lies in FOrder
  std::vector<TNode> FNodes;           // the node of range [low, high) sits at its middle
};

}  // namespace host::geometry