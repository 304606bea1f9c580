#include "app/nesting/Orderings.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

namespace app::inline nesting {

namespace {

constexpr double Weights[] = {0.1, 0.05, 0.2};
// the search also tries a pile that grows upward first (1.0) and one that hardly does
constexpr double NeighbourWeights[] = {0.1, 0.05, 0.2, 0.5, 1.0, 0.02};

std::mt19937_64 AttemptNoise(unsigned ASeed, int AAttempt) {
  return std::mt19937_64(std::uint64_t{ASeed} * std::uint64_t{0x9E3779B97F4A7C15} + static_cast<std::uint64_t>(AAttempt));
}

host::TRect2D RingBounds(const TRing& ARing) {
  host::TRect2D r;
  for (const host::TPoint2D& p : ARing) r.Include(p);
  return r;
}

}  // namespace

std::vector<int> CopyOrder(const TNestJob& AJob, int AAttempt, unsigned ASeed) {
  std::mt19937_64 noise = AttemptNoise(ASeed, AAttempt);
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

double AttemptTopWeight(int AAttempt) { return AAttempt < 4 ? Weights[0] : Weights[AAttempt % 3]; }

TOrdering AttemptOrdering(const TNestJob& AJob, int AAttempt, unsigned ASeed) {
  return {CopyOrder(AJob, AAttempt, ASeed), AttemptTopWeight(AAttempt)};
}

TOrdering Neighbour(const TNestJob& AJob, const TOrdering& AFrom, int AAttempt, unsigned ASeed) {
  // a stream of its own, apart from the shaken orders' (the high bit set)
  std::mt19937_64 noise = AttemptNoise(ASeed, AAttempt | (1 << 30));
  TOrdering next = AFrom;
  std::vector<int>& c = next.Copies;
  const std::size_t n = c.size();
  if (n < 2) return next;
  auto priority = [&AJob](int APart) { return AJob.Parts[static_cast<std::size_t>(APart)].Priority; };
  std::uniform_int_distribution<std::size_t> anywhere(0, n - 1), near(1, std::max<std::size_t>(1, n / 8));
  const int moves = 1 + static_cast<int>(noise() % 3);
  for (int m = 0; m < moves; ++m) {
    const bool swap = noise() % 2 == 0;
    for (int tries = 0; tries < 8; ++tries) {  // a move that changes something
      const std::size_t i = anywhere(noise);
      const std::size_t j = swap ? std::min(n - 1, i + near(noise)) : anywhere(noise);
      if (c[i] == c[j] || priority(c[i]) != priority(c[j])) continue;
      if (swap) {
        std::swap(c[i], c[j]);
      } else if (i < j) {
        std::rotate(c.begin() + static_cast<std::ptrdiff_t>(i), c.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    c.begin() + static_cast<std::ptrdiff_t>(j) + 1);
      } else {
        std::rotate(c.begin() + static_cast<std::ptrdiff_t>(j), c.begin() + static_cast<std::ptrdiff_t>(i),
                    c.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      }
      break;
    }
  }
  if (noise() % 4 == 0) next.TopWeight = NeighbourWeights[noise() % std::size(NeighbourWeights)];
  return next;
}

}  // namespace app::nesting
