#include "host/geometry/PointIndex.h"

#include <algorithm>
#include <numeric>

namespace host::inline geometry {

namespace {

std::size_t Middle(std::size_t ALow, std::size_t AHigh) { return ALow + (AHigh - ALow) / 2; }

double SquaredDistance(const TPoint2D& A, const TPoint2D& B) {
  const double dx = A.X - B.X, dy = A.Y - B.Y;
  return dx * dx + dy * dy;
}

// The squared distance from AFrom to the nearest point of ABox.
double SquaredDistance(const TRect2D& ABox, const TPoint2D& AFrom) {
  const double dx = std::max({ABox.Min.X - AFrom.X, 0.0, AFrom.X - ABox.Max.X});
  const double dy = std::max({ABox.Min.Y - AFrom.Y, 0.0, AFrom.Y - ABox.Max.Y});
  return dx * dx + dy * dy;
}

}  // namespace

TPointIndex::TPointIndex(std::vector<TPoint2D> APoints)
    : FPoints(std::move(APoints)), FOn(FPoints.size(), false), FOrder(FPoints.size()),
      FPosition(FPoints.size()), FNodes(FPoints.size()) {
  std::iota(FOrder.begin(), FOrder.end(), std::size_t{0});
  Build(0, FOrder.size());
  for (std::size_t i = 0; i < FOrder.size(); ++i) FPosition[FOrder[i]] = i;
}

void TPointIndex::Build(std::size_t ALow, std::size_t AHigh) {
  // an explicit stack: the ranges halve, but no recursion is needed to build
  std::vector<std::pair<std::size_t, std::size_t>> ranges{{ALow, AHigh}};
  while (!ranges.empty()) {
    const auto [low, high] = ranges.back();
    ranges.pop_back();
    if (low >= high) continue;
    TRect2D box;
    for (std::size_t i = low; i < high; ++i) box.Include(FPoints[FOrder[i]]);
    const std::size_t mid = Middle(low, high);
    FNodes[mid].Box = box;
    const bool alongX = box.Width() >= box.Height();
    std::nth_element(FOrder.begin() + static_cast<std::ptrdiff_t>(low), FOrder.begin() + static_cast<std::ptrdiff_t>(mid),
                     FOrder.begin() + static_cast<std::ptrdiff_t>(high), [&](std::size_t A, std::size_t B) {
                       const double a = alongX ? FPoints[A].X : FPoints[A].Y;
                       const double b = alongX ? FPoints[B].X : FPoints[B].Y;
                       return a < b || (a == b && A < B);
                     });
    ranges.push_back({low, mid});
    ranges.push_back({mid + 1, high});
  }
}

void TPointIndex::SetOn(std::size_t APoint, bool AOn) {
  if (APoint >= FPoints.size() || FOn[APoint] == AOn) return;
  FOn[APoint] = AOn;
  Update(0, FOrder.size(), FPosition[APoint]);
}

// Recounts every node on the way from the root to position AAt.
void TPointIndex::Update(std::size_t ALow, std::size_t AHigh, std::size_t AAt) {
  const std::size_t mid = Middle(ALow, AHigh);
  if (AAt < mid) Update(ALow, mid, AAt);
  else if (AAt > mid) Update(mid + 1, AHigh, AAt);
  Recount(ALow, AHigh);
}

void TPointIndex::Recount(std::size_t ALow, std::size_t AHigh) {
  const std::size_t mid = Middle(ALow, AHigh);
  TNode& node = FNodes[mid];
  const std::size_t self = FOrder[mid];
  node.On = FOn[self] ? 1 : 0;
  node.Lowest = FOn[self] ? self : None;
  const auto add = [&node](std::size_t ALo, std::size_t AHi, const std::vector<TNode>& ANodes) {
    if (ALo >= AHi) return;
    const TNode& child = ANodes[Middle(ALo, AHi)];
    node.On += child.On;
    node.Lowest = std::min(node.Lowest, child.Lowest);
  };
  add(ALow, mid, FNodes);
  add(mid + 1, AHigh, FNodes);
}

std::size_t TPointIndex::Nearest(const TPoint2D& AFrom) const {
  double best = std::numeric_limits<double>::infinity();
  std::size_t bestPoint = None;
  Search(0, FOrder.size(), AFrom, best, bestPoint);
  return bestPoint;
}

void TPointIndex::Search(std::size_t ALow, std::size_t AHigh, const TPoint2D& AFrom, double& ABest,
                         std::size_t& ABestPoint) const {
  if (ALow >= AHigh) return;
  const std::size_t mid = Middle(ALow, AHigh);
  const TNode& node = FNodes[mid];
  if (node.On == 0) return;
  const double reach = SquaredDistance(node.Box, AFrom);
  // a subtree as near as the best can still hold a lower number
  if (reach > ABest || (reach == ABest && node.Lowest > ABestPoint)) return;
  const std::size_t self = FOrder[mid];
  if (FOn[self]) {
    const double d = SquaredDistance(FPoints[self], AFrom);
    if (d < ABest || (d == ABest && self < ABestPoint)) {
      ABest = d;
      ABestPoint = self;
    }
  }
  // the nearer half first, so the farther one is mostly cut off
  const auto reachOf = [&](std::size_t ALo, std::size_t AHi) {
    return ALo < AHi ? SquaredDistance(FNodes[Middle(ALo, AHi)].Box, AFrom) : std::numeric_limits<double>::infinity();
  };
  if (reachOf(ALow, mid) <= reachOf(mid + 1, AHigh)) {
    Search(ALow, mid, AFrom, ABest, ABestPoint);
    Search(mid + 1, AHigh, AFrom, ABest, ABestPoint);
  } else {
    Search(mid + 1, AHigh, AFrom, ABest, ABestPoint);
    Search(ALow, mid, AFrom, ABest, ABestPoint);
  }
}

}  // namespace host::geometry