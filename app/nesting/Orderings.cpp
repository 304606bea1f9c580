#include "app/nesting/Orderings.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace app::inline nesting {

namespace {

host::TRect2D RingBounds(const TRing& ARing) {
  host::TRect2D r;
  for (const host::TPoint2D& p : ARing) r.Include(p);
  return r;
}

}  // namespace

std::vector<int> CopyOrder(const TNestJob& AJob, int AAttempt, unsigned ASeed) {
  std::mt19937_64 noise(std::uint64_t{ASeed} * std::uint64_t{0x9E3779B97F4A7C15} + static_cast<std::uint64_t>(AAttempt));
  std::uniform_real_distribution<double> shake(-0.8, 0.8);
  struct TCopy {
    int Part;
    int Priority;
    double Key;
  };
  std::vector<TCopy> copies;
  for (std::size_t i = 0; i < AJob.Parts.size(); ++i) {
    const TJobPart& p = AJob.Parts[i];
    if (p.Outline.Empty()) continue;
    const host::TRect2D b = RingBounds(p.Outline.Outer);
    double key = p.Outline.Area;
    if (AAttempt == 1) key = std::max(b.Width(), b.Height());
    if (AAttempt == 2) key = b.Height();
    if (AAttempt == 3) key = b.Width();
    for (int c = 0; c < p.Amount; ++c)
      copies.push_back({static_cast<int>(i), p.Priority, AAttempt >= 4 ? key * std::exp(shake(noise)) : key});
  }
  std::stable_sort(copies.begin(), copies.end(), [](const TCopy& a, const TCopy& b) {
    if (a.Priority != b.Priority) return a.Priority > b.Priority;
    return a.Key > b.Key;
  });
  std::vector<int> order;
  order.reserve(copies.size());
  for (const TCopy& c : copies) order.push_back(c.Part);
  return order;
}

double AttemptTopWeight(int AAttempt) {
  constexpr double Weights[] = {0.1, 0.05, 0.2};
  return AAttempt < 4 ? Weights[0] : Weights[AAttempt % 3];
}

}  // namespace app::nesting
