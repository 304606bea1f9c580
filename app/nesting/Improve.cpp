#include "app/nesting/Improve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>

#include "app/nesting/ImproveShapes.h"
#include "app/nesting/Planner.h"
#include "host/core/Parallel.h"

namespace app::inline nesting {

namespace {

// Overlaps shallower than this count as touching: far below the rounding
// allowance every clearance holds.
constexpr double DepthTol = 1e-4;
// Overlaps of the construction's layout up to this deep (or four times the
// largest clearance, which mitred corners may reach past the engine's) are
// its rounding; deeper ones are a part placed in another's hole, which this
// phase, seeing outer contours only, leaves alone.
constexpr double ConstructionTol = 0.05;
// Poses of more vertices than this leave the sheet to the construction: the
// no-fit polygons of such pairs cost more than the phase can earn in its time.
constexpr std::size_t MostVertices = 160;

// How the search moves one copy: positions drawn over the whole sheet and
// near where it stands, the best few refined by steps that halve.
constexpr int WideSamples = 48;
constexpr int NearSamples = 24;
constexpr int Refined = 2;
// Rounds of moving every overlapping copy without a better total before a
// strike (back to the best state of this length), and strikes before the
// length is given up.
constexpr int StaleMoves = 40;
constexpr int Strikes = 3;

// The shrink step as a share of the length, and how it adapts.
constexpr double FirstStep = 0.015;
constexpr double LargestStep = 0.04;
constexpr double SmallestStep = 0.001;
// the share of the step each search of a round tries: the bolder ones pay
// off when they succeed, the timid ones keep the phase moving
constexpr std::array<double, CompressSearches> StepShares{1.0, 0.6, 0.35, 0.15};

struct TLayout {
  std::vector<std::size_t> Pose;     // per copy: its pose in the pose set
  std::vector<host::TPoint2D> At;    // per copy: its offset
};

// Draws from the standard's 64-bit Mersenne twister, whose sequence is
// fixed for a seed on every platform (unlike the library's distributions).
struct TRandom {
  std::mt19937_64 Engine;
  double Unit() { return static_cast<double>(Engine() >> 11) * 0x1.0p-53; }
  double Between(double A, double B) { return A + (B - A) * Unit(); }
  std::size_t Below(std::size_t N) { return static_cast<std::size_t>(Engine() % N); }
  // about normal, mean 0 and deviation 1
  double Normal() { return (Unit() + Unit() + Unit() + Unit() - 2.0) * 1.7320508; }
};

struct TRange {
  double X0, X1, Y0, Y1;
  bool Empty() const { return X0 > X1 || Y0 > Y1; }
  host::TPoint2D Clamp(host::TPoint2D P) const { return {std::clamp(P.X, X0, X1), std::clamp(P.Y, Y0, Y1)}; }
};

// One search: takes a layout and tries to make it fit a given length.
class TSearch {
 public:
  TSearch(TPoseSet& APoses, const std::vector<std::size_t>& AKinds, const host::TRect2D& AUsable,
          std::uint64_t ASeed, const std::function<bool()>& AStop)
      : FPoses(APoses), FKinds(AKinds), FUsable(AUsable), FStop(AStop), FRandom{std::mt19937_64(ASeed)},
        FRegions(APoses.Count() * APoses.Count(), nullptr), FCount(AKinds.size()) {}

  // Moves the copies of ALayout so they fit within ALength of the usable
  // area and overlap nowhere; false (ALayout as it was) when that was not
  // found within the strikes or the stop came first.
  bool Fit(TLayout& ALayout, double ALength) {
    FLength = ALength;
    FLayout = ALayout;
    for (std::size_t i = 0; i < FCount; ++i) {
      TRange range = Range(FLayout.Pose[i]);
      if (range.Empty()) {  // turned some other way, if that fits
        std::size_t pose = FLayout.Pose[i];
        for (std::size_t a = 0; a < FPoses.Angles() && range.Empty(); ++a) {
          pose = FPoses.Pose(FKinds[i], a);
          range = Range(pose);
        }
        if (range.Empty()) return false;
        FLayout.Pose[i] = pose;
      }
      FLayout.At[i] = range.Clamp(FLayout.At[i]);
    }
    FOverlap.assign(FCount * FCount, 0.0);
    FWeight.assign(FCount * FCount, 1.0);
    for (std::size_t i = 0; i < FCount; ++i) UpdateOverlaps(i);
    double total = Total();
    TLayout best = FLayout;
    double bestTotal = total;
    std::vector<std::size_t> order;
    for (int strike = 0; strike < Strikes && total > 0.0; ++strike) {
      for (int stale = 0; stale < StaleMoves && total > 0.0;) {
        if (FStop && FStop()) return false;
        order.clear();
        for (std::size_t i = 0; i < FCount; ++i)
          if (Colliding(i)) order.push_back(i);
        for (std::size_t k = order.size(); k > 1; --k) std::swap(order[k - 1], order[FRandom.Below(k)]);
        for (const std::size_t i : order)
          if (Colliding(i)) Move(i);
        total = Total();
        if (total < bestTotal * (1.0 - 1e-9)) {
          bestTotal = total;
          best = FLayout;
          stale = 0;
        } else {
          ++stale;
        }
        GrowWeights();
      }
      if (total > 0.0) {  // a strike: on from the best state of this length
        FLayout = best;
        total = bestTotal;
        for (std::size_t i = 0; i < FCount; ++i) UpdateOverlaps(i);
      }
    }
    if (total > 0.0) return false;
    ALayout = FLayout;
    return true;
  }

  // Two copies of different parts trade places (each centred where the
  // other's bounds were centred): the layout the separation then repairs
  // may be one the moves alone do not reach.
  void Disrupt(TLayout& ALayout) {
    if (FCount < 2) return;
    for (int tries = 0; tries < 16; ++tries) {
      const std::size_t i = FRandom.Below(FCount), j = FRandom.Below(FCount);
      if (FKinds[i] == FKinds[j]) continue;
      auto centre = [&](std::size_t AK) {
        const host::TRect2D& b = FPoses.Shape(ALayout.Pose[AK]).Bounds;
        return host::TPoint2D{(b.Min.X + b.Max.X) / 2, (b.Min.Y + b.Max.Y) / 2};
      };
      const host::TPoint2D ci = ALayout.At[i] + centre(i), cj = ALayout.At[j] + centre(j);
      ALayout.At[i] = cj - centre(i);
      ALayout.At[j] = ci - centre(j);
      return;
    }
  }

 private:
  const TOverlapRegion& Region(std::size_t AStill, std::size_t AMoving) {
    const TOverlapRegion*& r = FRegions[AStill * FPoses.Count() + AMoving];
    if (r == nullptr) r = &FPoses.Region(AStill, AMoving);
    return *r;
  }

  // Where the offset of a copy in pose APose may go: inside the usable area,
  // within the length.
  TRange Range(std::size_t APose) const {
    const host::TRect2D& b = FPoses.Shape(APose).Bounds;
    return {FUsable.Min.X - b.Min.X, FUsable.Min.X + FLength - b.Max.X, FUsable.Min.Y - b.Min.Y,
            FUsable.Max.Y - b.Max.Y};
  }

  // How much a copy in pose APose at AAt overlaps copy AJ where it is: 0
  // when they are clear of each other, else a penalty from how deep.
  double PairOverlap(std::size_t APose, const host::TPoint2D& AAt, std::size_t AJ) {
    const host::TRect2D& a = FPoses.Shape(APose).Bounds;
    const std::size_t poseJ = FLayout.Pose[AJ];
    const host::TRect2D& b = FPoses.Shape(poseJ).Bounds;
    const host::TPoint2D& q = FLayout.At[AJ];
    if (a.Max.X + AAt.X <= b.Min.X + q.X || b.Max.X + q.X <= a.Min.X + AAt.X || a.Max.Y + AAt.Y <= b.Min.Y + q.Y ||
        b.Max.Y + q.Y <= a.Min.Y + AAt.Y)
      return 0.0;
    const double d = Region(poseJ, APose).Depth(AAt - q);
    if (d <= DepthTol) return 0.0;
    // Overlaps of large copies weigh more than those of small ones, so the
    // small ones move into the gaps; and no overlap weighs next to nothing,
    // so a nearly separated pair is still worth separating.
    const double size = std::sqrt(std::sqrt(FPoses.Shape(APose).Area * FPoses.Shape(poseJ).Area));
    return std::max(d, 0.02 * size) * size;
  }

  // The weighted overlap of copy AI in pose APose at AAt with all others,
  // counted only up to ACutoff.
  double Cost(std::size_t AI, std::size_t APose, const host::TPoint2D& AAt, double ACutoff) {
    double sum = 0.0;
    for (std::size_t j = 0; j < FCount && sum < ACutoff; ++j)
      if (j != AI) sum += FWeight[AI * FCount + j] * PairOverlap(APose, AAt, j);
    return sum;
  }

  void UpdateOverlaps(std::size_t AI) {
    for (std::size_t j = 0; j < FCount; ++j) {
      const double d = j == AI ? 0.0 : PairOverlap(FLayout.Pose[AI], FLayout.At[AI], j);
      FOverlap[AI * FCount + j] = FOverlap[j * FCount + AI] = d;
    }
  }

  bool Colliding(std::size_t AI) const {
    for (std::size_t j = 0; j < FCount; ++j)
      if (FOverlap[AI * FCount + j] > 0.0) return true;
    return false;
  }

  double Total() const {
    double sum = 0.0;
    for (std::size_t i = 0; i < FCount; ++i)
      for (std::size_t j = i + 1; j < FCount; ++j) sum += FOverlap[i * FCount + j];
    return sum;
  }

  // Pairs still overlapping weigh more, the more the deeper; the others
  // fall back toward 1.
  void GrowWeights() {
    double deepest = 0.0;
    for (const double o : FOverlap) deepest = std::max(deepest, o);
    if (deepest <= 0.0) return;
    for (std::size_t i = 0; i < FCount; ++i)
      for (std::size_t j = i + 1; j < FCount; ++j) {
        double& w = FWeight[i * FCount + j];
        const double o = FOverlap[i * FCount + j];
        w = o > 0.0 ? std::min(w * (1.2 + 0.8 * o / deepest), 1e12) : std::max(1.0, w * 0.95);
        FWeight[j * FCount + i] = w;
      }
  }

  struct TCandidate {
    double Cost;
    std::size_t Pose;
    host::TPoint2D At;
  };

  // Copy AI to the place of least weighted overlap found.
  void Move(std::size_t AI) {
    const std::size_t here = FLayout.Pose[AI];
    TCandidate best{Cost(AI, here, FLayout.At[AI], std::numeric_limits<double>::max()), here, FLayout.At[AI]};
    std::array<TCandidate, Refined> top;
    top.fill({std::numeric_limits<double>::max(), here, FLayout.At[AI]});
    top[0] = best;
    auto consider = [&](std::size_t APose, const host::TPoint2D& AAt) {
      const double c = Cost(AI, APose, AAt, top.back().Cost);
      if (c >= top.back().Cost) return;
      top.back() = {c, APose, AAt};
      for (std::size_t k = top.size() - 1; k > 0 && top[k].Cost < top[k - 1].Cost; --k) std::swap(top[k], top[k - 1]);
    };
    const std::size_t angles = FPoses.Angles();
    const double size = FPoses.Shape(here).Size;
    for (std::size_t a = 0; a < angles && top[0].Cost > 0.0; ++a) {
      const std::size_t pose = FPoses.Pose(FKinds[AI], a);
      const TRange range = Range(pose);
      if (range.Empty()) continue;
      const int wide = std::max(1, WideSamples / static_cast<int>(angles));
      const int near = std::max(1, NearSamples / static_cast<int>(angles));
      for (int s = 0; s < wide && top[0].Cost > 0.0; ++s)
        consider(pose, {FRandom.Between(range.X0, range.X1), FRandom.Between(range.Y0, range.Y1)});
      for (int s = 0; s < near && top[0].Cost > 0.0; ++s) {
        const double spread = size * (s % 2 == 0 ? 0.1 : 0.5);
        consider(pose, range.Clamp(FLayout.At[AI] + host::TPoint2D{FRandom.Normal() * spread, FRandom.Normal() * spread}));
      }
    }
    for (TCandidate& c : top)
      if (c.Cost < std::numeric_limits<double>::max()) Refine(AI, c);
    for (const TCandidate& c : top)
      if (c.Cost < best.Cost) best = c;
    FLayout.Pose[AI] = best.Pose;
    FLayout.At[AI] = best.At;
    UpdateOverlaps(AI);
  }

  // Steps from AC in eight directions, the step halving when none is better.
  void Refine(std::size_t AI, TCandidate& AC) {
    static constexpr std::array<std::array<double, 2>, 8> Directions{
        {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071, 0.7071}, {-0.7071, 0.7071}, {0.7071, -0.7071}, {-0.7071, -0.7071}}};
    const TRange range = Range(AC.Pose);
    const double size = FPoses.Shape(AC.Pose).Size;
    for (double step = 0.1 * size; step > 1e-4 * size && AC.Cost > 0.0;) {
      bool better = false;
      for (const auto& d : Directions) {
        const host::TPoint2D at = range.Clamp(AC.At + host::TPoint2D{d[0] * step, d[1] * step});
        const double c = Cost(AI, AC.Pose, at, AC.Cost);
        if (c < AC.Cost) {
          AC.Cost = c;
          AC.At = at;
          better = true;
          break;
        }
      }
      if (!better) step *= 0.5;
    }
  }

  TPoseSet& FPoses;
  const std::vector<std::size_t>& FKinds;  // per copy: its part among the pose set's
  host::TRect2D FUsable;
  const std::function<bool()>& FStop;
  TRandom FRandom;
  std::vector<const TOverlapRegion*> FRegions;  // the pose set's, looked up without its lock
  std::size_t FCount;
  double FLength = 0.0;
  TLayout FLayout;
  std::vector<double> FOverlap;  // FCount x FCount
  std::vector<double> FWeight;
};

double LayoutLength(const TPoseSet& APoses, const TLayout& ALayout, const host::TRect2D& AUsable) {
  double right = AUsable.Min.X;
  for (std::size_t i = 0; i < ALayout.At.size(); ++i)
    right = std::max(right, ALayout.At[i].X + APoses.Shape(ALayout.Pose[i]).Bounds.Max.X);
  return right - AUsable.Min.X;
}

// The index of the angle of AAngles equal to ARotation (up to whole turns).
std::optional<std::size_t> AngleIndex(double ARotation, const std::vector<double>& AAngles) {
  for (std::size_t a = 0; a < AAngles.size(); ++a) {
    const double d = std::remainder(ARotation - AAngles[a], host::TwoPi);
    if (std::fabs(d) < 1e-7) return a;
  }
  return std::nullopt;
}

// What the phase starts from: the sheet's parts as a pose set and its
// layout, or nothing when the sheet is not for this phase.
struct TSheetStart {
  std::unique_ptr<TPoseSet> Poses;
  std::vector<std::size_t> Kinds;  // per copy: its part among the pose set's
  TLayout Layout;
};

std::optional<TSheetStart> Prepare(const TNestJob& AJob, const TPlannedSheet& ASheet,
                                   const std::vector<double>& ARotations) {
  if (ASheet.Copies.size() < 2 || ARotations.empty()) return std::nullopt;
  const TJobPlate& plate = AJob.Plates[static_cast<std::size_t>(ASheet.Plate)];
  TSheetStart start;
  std::vector<std::size_t> kindOfPart(AJob.Parts.size(), SIZE_MAX);
  std::vector<TRing> outlines;
  std::vector<double> grow;
  std::vector<std::size_t> angleOf;
  for (const TPlacedCopy& c : ASheet.Copies) {
    const std::size_t p = static_cast<std::size_t>(c.Part);
    if (kindOfPart[p] == SIZE_MAX) {
      kindOfPart[p] = outlines.size();
      outlines.push_back(AJob.Parts[p].Outline.Outer);
      grow.push_back(CopyClearance(AJob.Parts[p], plate));
    }
    const std::optional<std::size_t> a = AngleIndex(c.Rotation, ARotations);
    if (!a) return std::nullopt;
    start.Kinds.push_back(kindOfPart[p]);
    angleOf.push_back(*a);
  }
  start.Poses = std::make_unique<TPoseSet>(outlines, grow, ARotations);
  TPoseSet& poses = *start.Poses;
  const double largestGrow = *std::max_element(grow.begin(), grow.end());
  for (std::size_t p = 0; p < poses.Count(); ++p)
    if (poses.Shape(p).Ring.size() > MostVertices) return std::nullopt;
  for (std::size_t i = 0; i < start.Kinds.size(); ++i) {
    start.Layout.Pose.push_back(poses.Pose(start.Kinds[i], angleOf[i]));
    start.Layout.At.push_back(ASheet.Copies[i].Offset);
  }
  // A copy in another's hole overlaps its outer contour: not for this
  // phase. Such a copy lies within the other's bounds.
  auto placedBounds = [&](std::size_t AI) {
    host::TRect2D b = poses.Shape(start.Layout.Pose[AI]).Bounds;
    b.Min += start.Layout.At[AI];
    b.Max += start.Layout.At[AI];
    return b;
  };
  for (std::size_t i = 0; i < start.Kinds.size(); ++i)
    for (std::size_t j = 0; j < start.Kinds.size(); ++j) {
      if (i == j || !placedBounds(i).ContainsRect(placedBounds(j))) continue;
      const host::TPoint2D d = start.Layout.At[j] - start.Layout.At[i];
      if (poses.Region(start.Layout.Pose[i], start.Layout.Pose[j]).Depth(d) > std::max(ConstructionTol, 4.0 * largestGrow))
        return std::nullopt;
    }
  return start;
}

}  // namespace

bool CanCompress(const TNestJob& AJob, const TPlannedSheet& ASheet, const std::vector<double>& ARotations) {
  return Prepare(AJob, ASheet, ARotations).has_value();
}

TCompressResult CompressSheet(const TNestJob& AJob, TPlannedSheet& ASheet, const TCompressRun& ARun) {
  TCompressResult result;
  result.Skipped = true;
  std::optional<TSheetStart> prepared = Prepare(AJob, ASheet, ARun.Rotations);
  if (!prepared) return result;
  result.Skipped = false;
  TPoseSet& poses = *prepared->Poses;
  const std::vector<std::size_t>& kinds = prepared->Kinds;
  const TLayout& start = prepared->Layout;
  const host::TRect2D usable = UsableArea(AJob.Plates[static_cast<std::size_t>(ASheet.Plate)]);

  TLayout best = start;
  double bestLength = LayoutLength(poses, start, usable);
  result.LengthBefore = result.LengthAfter = bestLength;
  bool improved = false;
  double step = FirstStep;
  const int threads = std::max(1, host::WorkerThreads());
  for (int round = 0; ARun.MaxRounds <= 0 || round < ARun.MaxRounds; ++round) {
    if (ARun.Stop && ARun.Stop()) break;
    std::array<std::optional<TLayout>, CompressSearches> found;
    host::ParallelFor(CompressSearches, threads, [&](std::size_t k) {
      TSearch search(poses, kinds, usable,
                     (static_cast<std::uint64_t>(ARun.Seed) << 32) ^ (static_cast<std::uint64_t>(round) << 8) ^ k,
                     ARun.Stop);
      TLayout layout = best;
      if (k >= CompressSearches / 2) search.Disrupt(layout);
      if (search.Fit(layout, bestLength * (1.0 - step * StepShares[k]))) found[k] = std::move(layout);
    });
    if (ARun.Stop && ARun.Stop() && std::none_of(found.begin(), found.end(), [](const auto& f) { return f.has_value(); }))
      break;  // cut short: counts only for what it found
    ++result.Rounds;
    std::optional<std::size_t> winner;
    double winnerLength = bestLength;
    for (std::size_t k = 0; k < found.size(); ++k)
      if (found[k]) {
        const double length = LayoutLength(poses, *found[k], usable);
        if (length < winnerLength - 1e-9) {
          winner = k;
          winnerLength = length;
        }
      }
    if (winner) {
      best = std::move(*found[*winner]);
      bestLength = winnerLength;
      improved = true;
      if (*winner == 0) step = std::min(step * 1.5, LargestStep);
    } else {
      step *= 0.5;
      if (step < SmallestStep) step = FirstStep;
    }
  }
  if (!improved || !ClearOfEachOther(poses, best.Pose, best.At)) return result;
  for (std::size_t i = 0; i < ASheet.Copies.size(); ++i) {
    ASheet.Copies[i].Rotation = ARun.Rotations[best.Pose[i] % poses.Angles()];
    ASheet.Copies[i].Offset = best.At[i];
  }
  result.LengthAfter = bestLength;
  return result;
}

}  // namespace app::nesting
