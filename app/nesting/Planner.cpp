#include "app/nesting/Planner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <tuple>

#include <fmt/core.h>

#include "app/nesting/Improve.h"
#include "app/nesting/Orderings.h"
#include "app/nesting/Remnant.h"
#include "host/core/Operation.h"
#include "host/core/Parallel.h"

namespace app::inline nesting {

namespace {

using Clock = std::chrono::steady_clock;

// Attempts run side by side after the first: a fixed number, so the search
// takes the same steps whatever the thread count.
constexpr int RoundAttempts = 4;
// Rounds without a change of score before the search starts afresh.
constexpr int StaleRounds = 40;

// The share of the time bound the part orders may take before the rest
// goes into compressing the last sheets (a round begun in it still ends).
constexpr double OrderShare = 0.2;

// A little more than the engine's rounding of rotated integer coordinates.
constexpr double RoundingAllowance = 0.005;

struct TAttempt {
  TOrdering Ordering;
  TNestPlan Plan;
  bool Finished = false;
  // lower is better, compared in order
  std::tuple<int, int, double> Score{0, 0, 0.0};
};

std::vector<double> RotationAngles(int ACount) {
  const int n = std::max(ACount, 1);
  std::vector<double> angles;
  for (int k = 0; k < n; ++k) angles.push_back(host::TwoPi * k / n);
  return angles;
}

// True when some orientation of APart fits the empty usable area of APlate.
bool FitsPlate(const TJobPart& APart, const TJobPlate& APlate, const std::vector<double>& AAngles) {
  const host::TRect2D usable = UsableArea(APlate);
  const double grow = 2.0 * CopyClearance(APart, APlate);
  for (const double a : AAngles) {
    const host::TRect2D b = CopyBounds(APart, {0, a, {}});
    if (b.Width() + grow <= usable.Width() && b.Height() + grow <= usable.Height()) return true;
  }
  return false;
}

// The best score any plan of AJob could have, as far as it can be told
// without a search: no fewer copies unplaced than those that fit no plate;
// with one plate, no fewer sheets than their area needs and, on the last
// sheet, no less of its length than the area left over (all but the widest
// part lying in its narrowest orientation, when one sheet holds them all).
// A plan that reaches it cannot be bettered, so the search ends there. With
// several plates only the copies are bounded (the sheets never match).
std::tuple<int, int, double> ScoreBound(const TNestJob& AJob, const std::vector<double>& AAngles) {
  int unplaced = 0, placeable = 0;
  double area = 0.0, narrowest = 0.0;
  for (const TJobPart& part : AJob.Parts) {
    bool fits = false;
    if (!part.TooThin && !part.Outline.Empty())
      for (const TJobPlate& plate : AJob.Plates) fits = fits || FitsPlate(part, plate, AAngles);
    (fits ? placeable : unplaced) += part.Amount;
    if (!fits || AJob.Plates.size() != 1) continue;
    area += part.Outline.Area * part.Amount;
    double width = std::numeric_limits<double>::infinity();
    for (const double a : AAngles) width = std::min(width, CopyBounds(part, {0, a, {}}).Width());
    narrowest = std::max(narrowest, width + CopyClearance(part, AJob.Plates.front()));
  }
  if (placeable == 0) return {unplaced, 0, 0.0};
  if (AJob.Plates.size() != 1) return {unplaced, -1, 0.0};
  const host::TRect2D usable = UsableArea(AJob.Plates.front());
  const double sheetArea = usable.Width() * usable.Height();
  const int sheets = std::max(1, static_cast<int>(std::ceil(area / sheetArea - 1e-9)));
  double length = (area - (sheets - 1) * sheetArea) / usable.Height();
  if (sheets == 1) length = std::max(length, narrowest);
  return {unplaced, sheets, length / usable.Width()};
}

// True when AScore is as good as ABound: nothing could better it.
bool AtBound(const std::tuple<int, int, double>& AScore, const std::tuple<int, int, double>& ABound,
             double AUsableWidth) {
  const auto& [u, s, l] = AScore;
  const auto& [bu, bs, bl] = ABound;
  // the length to within a micrometre, the engine's unit
  return u <= bu && s <= bs && (l - bl) * AUsableWidth <= 1e-3;
}

std::string UnplacedReason(const TNestJob& AJob, const TJobPart& APart, const std::vector<double>& AAngles,
                           bool ATimedOut) {
  if (APart.TooThin) return "it has no usable area (thinner than a micrometre)";
  if (APart.Outline.Empty()) return "its shapes enclose no area";
  if (AJob.Plates.empty()) return "no plate to nest on";
  bool fits = false;
  for (const TJobPlate& plate : AJob.Plates) fits = fits || FitsPlate(APart, plate, AAngles);
  if (!fits) return "larger than every plate less its margin and gap";
  if (ATimedOut) return "the time limit ended the nest first";
  return "no room left on the plates (every sheet of every plate used)";
}

// One attempt: its copies, in its order, go plate after plate to the
// engine; what a plate's sheets do not take goes on to the next plate.
TAttempt RunAttempt(const TNestJob& AJob, TOrdering AOrdering, const std::vector<double>& AAngles,
                    const TNestOptions& AOptions, const std::vector<int>& APlates, const std::function<bool()>& AStop) {
  TAttempt attempt;
  attempt.Ordering = std::move(AOrdering);
  // part index of each copy still to place, in order
  std::vector<int> waiting = attempt.Ordering.Copies;

  bool stopped = false;
  double lastLengths = 0.0;
  for (std::size_t o = 0; o < APlates.size() && !waiting.empty() && !stopped; ++o) {
    const std::size_t pl = static_cast<std::size_t>(APlates[o]);
    const TJobPlate& plate = AJob.Plates[pl];
    const host::TRect2D usable = UsableArea(plate);
    if (usable.Width() <= 0.0 || usable.Height() <= 0.0) continue;
    std::vector<TEngineItem> items;
    items.reserve(waiting.size());
    const int n = static_cast<int>(waiting.size());
    for (int i = 0; i < n; ++i) {
      const TJobPart& part = AJob.Parts[static_cast<std::size_t>(waiting[static_cast<std::size_t>(i)])];
      items.push_back(
          {part.Outline.Outer, part.Outline.Holes, CopyClearance(part, plate), waiting[static_cast<std::size_t>(i)]});
    }
    TEngineRun run;
    run.Width = usable.Width();
    run.Height = usable.Height();
    run.MaxSheets = plate.Amount;
    run.Rotations = AAngles;
    run.Objective = AOptions.Objective;
    run.Edge.TopWeight = attempt.Ordering.TopWeight;
    run.WindowItems = AOptions.WindowItems == DefaultWindowItems && attempt.Ordering.Copies.size() > LargeJobCopies
                          ? LargeJobWindowItems
                          : AOptions.WindowItems;
    run.Stop = AStop;
    const std::vector<TEnginePlacement> placed = RunEngine(items, run);
    stopped = AStop();

    int sheetCount = 0;
    for (const TEnginePlacement& p : placed) sheetCount = std::max(sheetCount, p.Bin + 1);
    std::vector<TPlannedSheet> sheets(static_cast<std::size_t>(sheetCount));
    std::vector<int> left;
    for (int i = 0; i < n; ++i) {
      const TEnginePlacement& p = placed[static_cast<std::size_t>(i)];
      const int part = waiting[static_cast<std::size_t>(i)];
      if (p.Bin < 0) {
        left.push_back(part);
        continue;
      }
      sheets[static_cast<std::size_t>(p.Bin)].Copies.push_back({part, p.Rotation, p.Offset + usable.Min});
    }
    int used = 0;
    for (TPlannedSheet& s : sheets) {
      if (s.Copies.empty()) continue;
      s.Plate = static_cast<int>(pl);
      attempt.Plan.Sheets.push_back(std::move(s));
      ++used;
    }
    if (used > 0) {
      // how far the last sheet of this plate is used along its length
      double right = usable.Min.X;
      for (const TPlacedCopy& c : attempt.Plan.Sheets.back().Copies)
        right = std::max(right, CopyBounds(AJob.Parts[static_cast<std::size_t>(c.Part)], c).Max.X);
      lastLengths += (right - usable.Min.X) / usable.Width();
    }
    waiting = std::move(left);
  }

  std::vector<int> count(AJob.Parts.size(), 0);
  for (const int part : waiting) ++count[static_cast<std::size_t>(part)];
  for (std::size_t i = 0; i < AJob.Parts.size(); ++i)
    if (AJob.Parts[i].Outline.Empty()) count[i] = AJob.Parts[i].Amount;
  int unplaced = 0;
  for (std::size_t i = 0; i < count.size(); ++i)
    if (count[i] > 0) {
      attempt.Plan.Unplaced.push_back({static_cast<int>(i), count[i], UnplacedReason(AJob, AJob.Parts[i], AAngles, stopped)});
      unplaced += count[i];
    }
  attempt.Finished = !stopped;
  attempt.Plan.TimedOut = stopped;
  attempt.Score = {unplaced, static_cast<int>(attempt.Plan.Sheets.size()), lastLengths};
  return attempt;
}

bool Better(const TAttempt& A, const TAttempt& B) {
  const auto& [ua, sa, la] = A.Score;
  const auto& [ub, sb, lb] = B.Score;
  if (ua != ub) return ua < ub;
  if (sa != sb) return sa < sb;
  return la < lb - 1e-9;
}

// The progress line of attempt ANumber, which betters every one before it
// (or is the first): what it placed, and where the pile ends on the last
// sheet of each plate (the tie-break between equal counts), so that a
// better attempt with the same counts shows why.
std::string ProgressLine(const TNestJob& AJob, const TAttempt& AAttempt, int ANumber, double ASeconds, bool AFirst) {
  const TNestPlan& plan = AAttempt.Plan;
  int placed = 0;
  for (const TPlannedSheet& sheet : plan.Sheets)
    for (const TPlacedCopy& c : sheet.Copies) placed += AJob.Parts[static_cast<std::size_t>(c.Part)].Copies;
  std::string line = fmt::format("attempt {} ({:.1f} s): {} part{} placed on {} sheet{}", ANumber, ASeconds, placed,
                                 placed == 1 ? "" : "s", plan.Sheets.size(), plan.Sheets.size() == 1 ? "" : "s");
  std::set<int> plates;
  for (const TPlannedSheet& sheet : plan.Sheets) plates.insert(sheet.Plate);
  if (!plates.empty())
    line += fmt::format(", the pile ending at {:.2f} % of the last sheet's length", 100.0 * std::get<2>(AAttempt.Score) /
                                                                                        static_cast<double>(plates.size()));
  if (!AAttempt.Finished) return line + " (cut short)";
  return AFirst ? line : line + ": the best so far";
}


double PlateArea(const TJobPlate& APlate) { return APlate.Bounds.Width() * APlate.Bounds.Height(); }

// The plate area and the sheets a plan uses.
std::pair<double, int> Material(const TNestJob& AJob, const TNestPlan& APlan) {
  double area = 0.0;
  for (const TPlannedSheet& s : APlan.Sheets) area += PlateArea(AJob.Plates[static_cast<std::size_t>(s.Plate)]);
  return {area, static_cast<int>(APlan.Sheets.size())};
}

std::string MaterialText(const TNestJob& AJob, const TNestPlan& APlan) {
  const auto [area, sheets] = Material(AJob, APlan);
  return fmt::format("{} sheet{}, {:.2f} m2 of plate{}", sheets, sheets == 1 ? "" : "s", area / 1e6,
                     APlan.Unplaced.empty() ? "" : ", not every copy placed");
}

// The plates in the order a nest takes them, and with ABest the first
// attempt made with each plate first (the others after it in table order):
// the one that places the most copies on the least plate area, then the
// fewest sheets, goes first. AReasons says why; AFirst keeps that attempt.
std::vector<int> ChoosePlates(const TNestJob& AJob, const std::vector<double>& AAngles, const TNestOptions& AOptions,
                              const std::function<bool()>& AStop, std::vector<std::string>& AReasons,
                              std::optional<TAttempt>& AFirst) {
  std::vector<int> table(AJob.Plates.size());
  std::iota(table.begin(), table.end(), 0);
  if (AOptions.Plates != TPlateChoice::Best || table.size() < 2) return table;
  struct TTrial {
    std::vector<int> Plates;
    TAttempt Attempt;
  };
  std::vector<TTrial> trials;
  for (const int p : table) {
    std::vector<int> order{p};
    for (const int q : table)
      if (q != p) order.push_back(q);
    TAttempt a = RunAttempt(AJob, AttemptOrdering(AJob, 0, AOptions.Seed), AAngles, AOptions, order, AStop);
    trials.push_back({std::move(order), std::move(a)});
    if (AStop()) break;
  }
  auto key = [&AJob](const TTrial& T) {
    const auto [area, sheets] = Material(AJob, T.Attempt.Plan);
    return std::tuple{std::get<0>(T.Attempt.Score), area, sheets};
  };
  std::size_t best = 0;
  for (std::size_t i = 1; i < trials.size(); ++i)
    if (trials[i].Attempt.Finished && (!trials[best].Attempt.Finished || key(trials[i]) < key(trials[best]))) best = i;
  const std::string name = AJob.Plates[static_cast<std::size_t>(trials[best].Plates[0])].Plate->GetName();
  std::string against;
  for (std::size_t i = 0; i < trials.size(); ++i)
    if (i != best)
      against += fmt::format("{}\"{}\" first: {}", against.empty() ? "" : "; ",
                             AJob.Plates[static_cast<std::size_t>(trials[i].Plates[0])].Plate->GetName(),
                             MaterialText(AJob, trials[i].Attempt.Plan));
  AReasons.push_back(fmt::format("plate \"{}\" taken first: the job on it takes the least plate ({}; {})", name,
                                 MaterialText(AJob, trials[best].Attempt.Plan), against));
  std::vector<int> order = trials[best].Plates;
  AFirst = std::move(trials[best].Attempt);
  return order;
}

// The last sheet of each plate APlan uses.
std::vector<std::size_t> LastSheets(const TNestPlan& APlan) {
  std::vector<std::size_t> last;
  for (std::size_t s = 0; s < APlan.Sheets.size(); ++s)
    if (s + 1 == APlan.Sheets.size() || APlan.Sheets[s + 1].Plate != APlan.Sheets[s].Plate) last.push_back(s);
  return last;
}

bool AnyCompressible(const TNestJob& AJob, const TNestPlan& APlan, const std::vector<double>& AAngles) {
  const std::vector<std::size_t> last = LastSheets(APlan);
  return std::any_of(last.begin(), last.end(),
                     [&](std::size_t s) { return CanCompress(AJob, APlan.Sheets[s], AAngles); });
}

// The time left after the part orders goes into the last sheet of each
// plate (the one that leaves the remnant), shared out evenly: its layout
// compressed toward the sheet's left edge (Improve.h).
void CompressLastSheets(const TNestJob& AJob, TNestPlan& APlan, const std::vector<double>& AAngles,
                        const TNestOptions& AOptions, Clock::time_point AStart, Clock::time_point ADeadline,
                        const std::function<bool()>& AStop) {
  const std::vector<std::size_t> last = LastSheets(APlan);
  for (std::size_t k = 0; k < last.size() && !AStop(); ++k) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point until = now + (ADeadline - now) / static_cast<long>(last.size() - k);
    TCompressRun run;
    run.Rotations = AAngles;
    run.Seed = AOptions.Seed;
    // with --attempts, as many searches as orders (rounds of four, rounded up)
    run.MaxRounds = AOptions.Attempts > 0 ? (AOptions.Attempts + CompressSearches - 1) / CompressSearches : 0;
    run.Stop = [&] { return AStop() || Clock::now() >= until; };
    TPlannedSheet& sheet = APlan.Sheets[last[k]];
    const TCompressResult r = CompressSheet(AJob, sheet, run);
    if (AOptions.Progress && !r.Skipped && r.LengthAfter < r.LengthBefore)
      AOptions.Progress(fmt::format("compressed ({:.1f} s): the last sheet of plate \"{}\" used to {:.1f} instead of "
                                    "{:.1f} of its length, {} round{}",
                                    std::chrono::duration<double>(Clock::now() - AStart).count(),
                                    AJob.Plates[static_cast<std::size_t>(sheet.Plate)].Plate->GetName(), r.LengthAfter,
                                    r.LengthBefore, r.Rounds, r.Rounds == 1 ? "" : "s"));
  }
}

}  // namespace

int TNestPlan::PlacedCount() const {
  int n = 0;
  for (const TPlannedSheet& s : Sheets) n += static_cast<int>(s.Copies.size());
  return n;
}

double CopyClearance(const TJobPart& APart, const TJobPlate& APlate) {
  return std::max(APlate.Gap, APart.Gap) / 2.0 + APart.Grow + APart.Outline.ChordTol + RoundingAllowance;
}

host::TRect2D UsableArea(const TJobPlate& APlate) {
  const double inset = APlate.Margin + APlate.Gap / 2.0;
  host::TRect2D r = APlate.Bounds;
  r.Min = r.Min + host::TPoint2D{inset, inset};
  r.Max = r.Max - host::TPoint2D{inset, inset};
  if (r.Max.X < r.Min.X || r.Max.Y < r.Min.Y) r.Max = r.Min;
  return r;
}

TNestPlan PlanNest(const TNestJob& AJob, const TNestOptions& AOptions) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(AOptions.Seconds, 0.0)));
  const std::vector<double> angles = RotationAngles(AOptions.Rotations);
  // the attempts and their no-fit polygons share the pool's threads, at
  // most Threads of them at once
  host::TOperation nest(host::CurrentOperation());
  nest.SetThreads(std::max(AOptions.Threads, 1));
  KeepNfpCache(nest);  // one cache of no-fit polygons for every attempt
  const host::TOperationScope scope(&nest);
  const int threads = host::WorkerThreads();
  // the part orders stop beginning rounds here, the rest is the
  // compression's (with Attempts set, the orders go first in full)
  Clock::time_point ordersEnd =
      AOptions.Compress && AOptions.Attempts <= 0 ? start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::max(AOptions.Seconds, 0.0) * OrderShare))
                        : deadline;
  std::atomic<bool> late{false};
  const std::function<bool()> stop = [&] {
    if (!late.load(std::memory_order_relaxed) && Clock::now() >= deadline) late = true;
    return late.load(std::memory_order_relaxed);
  };

  // with no copy that has an area, or no plate, one attempt says it all
  const bool searchable = !AJob.Plates.empty() && !CopyOrder(AJob, 0, AOptions.Seed).empty();
  const std::tuple<int, int, double> bound = ScoreBound(AJob, angles);
  const double boundWidth = AJob.Plates.size() == 1 ? UsableArea(AJob.Plates.front()).Width() : 0.0;
  std::vector<std::string> plateReasons;
  std::optional<TAttempt> firstAttempt;
  TNestOptions choice = AOptions;
  if (!searchable) choice.Plates = TPlateChoice::Order;
  const std::vector<int> plates = ChoosePlates(AJob, angles, choice, stop, plateReasons, firstAttempt);
  TAttempt best;
  bool haveBest = false;
  // where the search goes on from, and for how many rounds its score stayed
  TOrdering current;
  std::tuple<int, int, double> currentScore{};
  int stale = 0;
  int made = 0;  // attempts begun, the ones a time bound cut short included
  Clock::duration lastRound{};
  int count = 1;
  for (int first = 0; AOptions.Attempts <= 0 || first < AOptions.Attempts; first += count) {
    // a round that cannot finish in the time left is not begun
    const Clock::time_point roundStart = Clock::now();
    // when no last sheet is for the compression, the orders have all the time
    if (haveBest && !late && roundStart + lastRound > ordersEnd && ordersEnd < deadline &&
        !AnyCompressible(AJob, best.Plan, angles))
      ordersEnd = deadline;
    if (haveBest && (late || roundStart + lastRound > ordersEnd)) break;
    // the first attempt runs alone (its no-fit polygons on every thread), so
    // the time bound finds it finished as early as it can be; then rounds of
    // RoundAttempts, on as many threads as there are
    count = first == 0 ? 1 : AOptions.Attempts > 0 ? std::min(RoundAttempts, AOptions.Attempts - first) : RoundAttempts;
    std::vector<TAttempt> round(static_cast<std::size_t>(count));
    std::vector<TOrdering> orderings;
    for (int k = 0; k < count; ++k)
      orderings.push_back(first + k < FirstNeighbourAttempt ? AttemptOrdering(AJob, first + k, AOptions.Seed)
                                                            : Neighbour(AJob, current, first + k, AOptions.Seed));
    host::ParallelFor(static_cast<std::size_t>(count), threads, [&](std::size_t k) {
      if (first == 0 && firstAttempt) round[k] = std::move(*firstAttempt);  // made while choosing the plates
      else round[k] = RunAttempt(AJob, std::move(orderings[k]), angles, AOptions, plates, stop);
    });
    lastRound = Clock::now() - roundStart;
    made += count;
    const bool roundFinished =
        std::all_of(round.begin(), round.end(), [](const TAttempt& a) { return a.Finished; });
    if (!roundFinished && haveBest) break;  // cut short: the finished rounds decide
    const TAttempt* roundBest = nullptr;
    for (int k = 0; k < count; ++k) {
      TAttempt& a = round[static_cast<std::size_t>(k)];
      if (roundBest == nullptr || Better(a, *roundBest)) roundBest = &a;
    }
    // The search moves on to the round's best unless it is worse than where
    // it stands (so it crosses plateaus); after StaleRounds rounds without a
    // change of score it starts again from a new shaken order (the best so
    // far is kept apart).
    if (first == 0 || !(currentScore < roundBest->Score)) {
      if (currentScore != roundBest->Score) stale = 0;
      current = roundBest->Ordering;
      currentScore = roundBest->Score;
    }
    if (++stale > StaleRounds && first >= FirstNeighbourAttempt) {
      current = AttemptOrdering(AJob, 4 + first, AOptions.Seed);
      currentScore = {std::numeric_limits<int>::max(), 0, 0.0};
      stale = 0;
    }
    for (int k = 0; k < count; ++k) {
      TAttempt& a = round[static_cast<std::size_t>(k)];
      if (!haveBest || Better(a, best)) {
        // a line for each attempt that betters the best so far, not for every attempt
        if (AOptions.Progress)
          AOptions.Progress(ProgressLine(AJob, a, first + k + 1, std::chrono::duration<double>(Clock::now() - start).count(),
                                         !haveBest));
        best = std::move(a);
        haveBest = true;
      }
    }
    if (!roundFinished || !searchable) break;
    if (AtBound(best.Score, bound, boundWidth)) break;  // nothing could do better
  }
  best.Plan.Attempts = made;
  // a plan at the bound has nothing left to compress
  if (AOptions.Compress && AOptions.Objective == TPlacementObjective::Edge && searchable &&
      !AtBound(best.Score, bound, boundWidth))
    CompressLastSheets(AJob, best.Plan, angles, AOptions, start, deadline, stop);
  best.Plan.PlateReasons = std::move(plateReasons);
  {  // the plates after the first: what the ones before did not take
    std::set<int> used;
    for (const TPlannedSheet& s : best.Plan.Sheets) used.insert(s.Plate);
    bool firstUsed = !best.Plan.PlateReasons.empty();
    for (std::size_t o = 0; o < plates.size(); ++o) {
      if (!used.count(plates[o])) continue;
      const std::string name = AJob.Plates[static_cast<std::size_t>(plates[o])].Plate->GetName();
      if (o == 0 && firstUsed) continue;
      best.Plan.PlateReasons.push_back(o == 0 ? fmt::format("plate \"{}\" taken first: the first in the table", name)
                                              : fmt::format("plate \"{}\" taken next: for what the plates before it "
                                                            "did not take",
                                                            name));
    }
  }
  best.Plan.TimedOut = best.Plan.TimedOut || late;
  best.Plan.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return best.Plan;
}

}  // namespace app::nesting
