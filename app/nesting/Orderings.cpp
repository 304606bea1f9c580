#include "app/nesting/Orderings.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace app::nesting {

namespace {

host::TRect2D RingBounds(const TRing& ARing) {
  host::TRect2D r;
  for (const host::TPoint2D& p : ARing) r.Include(p);
  return r;
}

}  // namespace

std::vector<int> PartOrder(const TNestJob& AJob, int AAttempt, unsigned ASeed) {
  const std::size_t n = AJob.Parts.size();
  std::vector<double> key(n, 0.0);
  std::mt19937_64 noise(std::uint64_t{ASeed} * std::uint64_t{0x9E3779B97F4A7C15} + static_cast<std::uint64_t>(AAttempt));
  std::uniform_real_distribution<double> shake(-0.35, 0.35);
  for (std::size_t i = 0; i < n; ++i) {
    const TJobPart& p = AJob.Parts[i];
    const host::TRect2D b = RingBounds(p.Outline.Outer);
    switch (AAttempt) {
      case 0: key[i] = p.Outline.Area; break;
      case 1: key[i] = std::max(b.Width(), b.Height()); break;
      case 2: key[i] = b.Height(); break;
      case 3: key[i] = b.Width(); break;
      default: key[i] = p.Outline.Area * std::exp(shake(noise)); break;
    }
  }
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const TJobPart& pa = AJob.Parts[static_cast<std::size_t>(a)];
    const TJobPart& pb = AJob.Parts[static_cast<std::size_t>(b)];
    if (pa.Priority != pb.Priority) return pa.Priority > pb.Priority;
    return key[static_cast<std::size_t>(a)] > key[static_cast<std::size_t>(b)];
  });
  return order;
}

}  // namespace app::nesting
