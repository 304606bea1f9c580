// The compression after the construction: a small strip instance made
// shorter, every layout passing the independent check, the same result on
// one thread as on four.

#include <gtest/gtest.h>

#include <vector>

#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Nest.h"
#include "app/nesting/Remnant.h"
#include "tools/gen-job/StripJob.h"

namespace {

using app::nesting::TNestOptions;

struct TStripRun {
  double Length = 0.0;  // from the plate's left edge to the farthest part
  std::vector<app::nesting::TPlacedCopy> Copies;
};

TStripRun NestStrip(bool ACompress, int AThreads) {
  const tools::TStrip strip = tools::ReadStrip(NESTIO_SOURCE_DIR "/bench/data/strip/fu.txt");
  double area = 0.0;
  auto doc = tools::StripJob(strip, 1000.0 / strip.Height, area);
  TNestOptions o;
  o.Seconds = 300;  // time to spare: the rounds, not the clock, end it
  o.Rotations = strip.Rotations;
  o.Attempts = 8;  // and two rounds of the compression
  o.Threads = AThreads;
  o.Compress = ACompress;
  const app::nesting::TNestOutcome outcome = app::nesting::NestDocument(*doc, o, 1.0);
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(*doc);
  EXPECT_TRUE(check.Faults.empty()) << check.Faults.front();
  EXPECT_TRUE(outcome.Plan.Unplaced.empty());
  TStripRun run;
  for (const auto& sheet : outcome.Plan.Sheets)
    for (const auto& c : sheet.Copies) {
      run.Length = std::max(run.Length, app::nesting::CopyBounds(outcome.Job.Parts[std::size_t(c.Part)], c).Max.X);
      run.Copies.push_back(c);
    }
  return run;
}

TEST(ImproveTest, CompressionShortensAStripTheSameOnAnyThreadCount) {
  const TStripRun built = NestStrip(false, 4);
  const TStripRun one = NestStrip(true, 1);
  const TStripRun four = NestStrip(true, 4);
  EXPECT_LT(one.Length, 0.98 * built.Length);
  ASSERT_EQ(one.Copies.size(), four.Copies.size());
  for (std::size_t i = 0; i < one.Copies.size(); ++i) {
    EXPECT_EQ(one.Copies[i].Part, four.Copies[i].Part);
    EXPECT_EQ(one.Copies[i].Rotation, four.Copies[i].Rotation);
    EXPECT_EQ(one.Copies[i].Offset, four.Copies[i].Offset);
  }
}

}  // namespace
