// How the nest scales with the number of parts: generated jobs of 250, 1,000
// and 4,000 parts (rectangles, discs with holes, L-shapes, irregular plates,
// seed 2026, 3000 x 1500 sheets, gap 5, margin 10). For each, the sheets its
// part area needs at 85 % of a sheet's usable area beside the sheets used,
// the copies placed, the time of the first complete nest and its time per
// part against the n log n growth from the smallest job (the peer figure:
// a ratio at or below 1 grows no faster than n log n). Every layout goes
// through the independent layout check.
//
//   nestio_nesting_scale [SECONDS [PARTS...]]
//     SECONDS  the time bound of a nest of up to 1,000 parts (default 10, the
//              command's default); larger jobs get as much more as they have parts
//     PARTS    the job sizes (default 250 1000 4000)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Nest.h"
#include "host/model/Figures.h"
#include "tools/gen-job/JobGenerator.h"

namespace {

constexpr double TargetUtilisation = 0.85;

struct TRow {
  int Parts = 0;
  long long Bound = 0;  // sheets the part area needs at TargetUtilisation
  long long Sheets = 0;
  long long Placed = 0;
  long long Required = 0;
  double Seconds = 0.0;  // until the nest was complete (the first attempt)
  int Attempts = 0;
  bool Checked = false;
};

TRow Measure(int AParts, double ASeconds) {
  tools::TJobSpec spec;
  spec.Parts = AParts;
  spec.Seed = 2026;
  std::unique_ptr<host::TCADNestDocument> doc = tools::GenerateJob(spec);
  app::nesting::TNestOptions options;
  options.Seconds = ASeconds;
  options.Threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
  double firstComplete = -1.0;
  const auto start = std::chrono::steady_clock::now();
  // the first progress line is the first attempt's
  options.Progress = [&](const std::string&) {
    if (firstComplete < 0.0) firstComplete = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  TRow row;
  row.Parts = AParts;
  app::nesting::TNestOutcome outcome;
  try {
    outcome = app::nesting::NestDocument(*doc, options);
    row.Checked = app::nesting::CheckLayouts(*doc).Faults.empty();
  } catch (const app::nesting::ELayoutFault& e) {
    fmt::print("    LAYOUT FAULT: {}\n", e.what());
    return row;
  }
  const host::TDocumentFigures f = host::DocumentFigures(*doc);
  double partArea = 0.0;
  for (const host::TPartFigures& p : f.Parts) partArea += p.Area * static_cast<double>(p.Required);
  const host::TRect2D usable = app::nesting::UsableArea(outcome.Job.Plates.front());
  row.Bound = static_cast<long long>(std::ceil(partArea / (TargetUtilisation * usable.Width() * usable.Height())));
  row.Sheets = f.PlatesUsed;
  row.Placed = f.Placed;
  row.Required = f.Required;
  row.Seconds = outcome.Plan.Unplaced.empty() && firstComplete >= 0.0 ? firstComplete : outcome.Plan.Seconds;
  row.Attempts = outcome.Plan.Attempts;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  std::vector<int> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {250, 1000, 4000};
  fmt::print("Nesting at scale: generated jobs, time bound {:g} s (per 1,000 parts above 1,000), {} threads "
             "(every layout checked)\n",
             seconds,
             std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
  fmt::print("  {:>6} {:>11} {:>6} {:>11} {:>9} {:>9} {:>9} {:>14}\n", "parts", "sheets@85%", "used", "placed",
             "complete", "ms/part", "attempts", "vs n log n");
  double base = 0.0;
  for (const int n : sizes) {
    const TRow r = Measure(n, seconds * std::max(1.0, n / 1000.0));
    const double perPart = r.Seconds / n;
    // time per part over the smallest job's, against log n's growth
    if (base == 0.0) base = perPart / std::log(static_cast<double>(n));
    const double growth = perPart / (base * std::log(static_cast<double>(n)));
    fmt::print("  {:>6} {:>11} {:>6} {:>11} {:>8.1f}s {:>9.2f} {:>9} {:>13.2f}x{}\n", r.Parts, r.Bound, r.Sheets,
               fmt::format("{}/{}", r.Placed, r.Required), r.Seconds, 1000.0 * perPart, r.Attempts, growth,
               r.Checked ? "" : "  (layout faults!)");
  }
  return 0;
}
