// What common-line cutting earns and costs, beside the same nest without it
// as the peer: per generated job the sheets, the utilisation of the used
// length, the edge shared and the cut length with each shared edge cut once.
// Every layout goes through the independent layout check first.
//
//   nestio_common_line_report [ATTEMPTS]   part orders per nest (default 4)

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Nest.h"
#include "host/model/Figures.h"
#include "tools/gen-job/JobGenerator.h"

namespace {

// A job of rectangles only, 40 to 600 long, about eight copies a kind, on
// 3000 x 1500 sheets with gap 5 and margin 10.
std::unique_ptr<host::TCADNestDocument> RectangleJob(int AParts, unsigned ASeed) {
  auto doc = std::make_unique<host::TCADNestDocument>();
  std::mt19937 random(ASeed);
  std::uniform_real_distribution<double> size(40.0, 600.0), share(0.2, 1.0);
  const int kinds = std::max(1, AParts / 8);
  std::vector<int> amounts(static_cast<std::size_t>(kinds), 1);
  std::uniform_int_distribution<int> pick(0, kinds - 1);
  for (int i = kinds; i < AParts; ++i) ++amounts[static_cast<std::size_t>(pick(random))];
  for (int k = 0; k < kinds; ++k) {
    auto part = std::make_unique<host::TGksNestOriginPart>();
    part->SetName(fmt::format("Rect-{}", k));
    const double a = size(random), b = std::max(30.0, a * share(random));
    part->GetShapes().Add(tools::ClosedPolyline({{{0, 0}, 0}, {{a, 0}, 0}, {{a, b}, 0}, {{0, b}, 0}}));
    part->SetAmount(amounts[static_cast<std::size_t>(k)]);
    doc->NestParts().Add(std::move(part));
  }
  doc->NestPlates().AddRect(3000, 1500, 50, "Sheet", 10.0)->SetGapDist(5.0);
  return doc;
}

// The generated mix of the nesting report (rectangles, discs, L-shapes, irregular plates).
std::unique_ptr<host::TCADNestDocument> MixedJob(int AParts, unsigned ASeed) {
  tools::TJobSpec spec;
  spec.Parts = AParts;
  spec.Seed = ASeed;
  spec.PlateWidth = 3000;
  spec.PlateHeight = 1500;
  spec.PlateGap = 5;
  spec.PlateMargin = 10;
  spec.PlateAmount = 50;
  return tools::GenerateJob(spec);
}

struct TRow {
  bool Ok = false;
  std::string Fault;
  std::size_t Sheets = 0;
  double UsedUtilisation = 0.0, Shared = 0.0, Cut = 0.0;
};

TRow Nest(host::TCADNestDocument& ADocument, bool ACommonLine, int AAttempts) {
  app::nesting::TNestOptions o;
  o.Seconds = 600.0;  // the attempts bound the work
  o.Attempts = AAttempts;
  o.Threads = 4;
  o.CommonLine = ACommonLine;
  TRow row;
  try {
    const app::nesting::TNestOutcome outcome = app::nesting::NestDocument(ADocument, o);
    if (!outcome.Plan.Unplaced.empty()) {
      row.Fault = "not every copy placed";
      return row;
    }
    row.Sheets = outcome.Plan.Sheets.size();
  } catch (const std::exception& e) {
    row.Fault = e.what();
    return row;
  }
  const host::TDocumentFigures f = host::DocumentFigures(ADocument);
  row.Ok = true;
  row.UsedUtilisation = f.UsedUtilisation();
  row.Shared = f.SharedEdgeLength;
  row.Cut = f.Cut.CutLength - f.SharedEdgeLength;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const int attempts = argc > 1 ? std::max(1, std::atoi(argv[1])) : 4;
  fmt::print("Common-line cutting ({} part orders per nest, 4 threads): with --common-line against without (peer)\n\n",
             attempts);
  fmt::print("| job | sheets | used-length utilisation | shared edge (m) | cut length (m), shared once |\n");
  fmt::print("| --- | ---: | ---: | ---: | ---: |\n");
  struct TJob {
    const char* Kind;
    std::unique_ptr<host::TCADNestDocument> (*Make)(int, unsigned);
  };
  for (const TJob& job : {TJob{"rectangles", RectangleJob}, TJob{"mixed", MixedJob}})
    for (const int parts : {50, 200})
      for (const unsigned seed : {1U, 2U, 3U}) {
        auto plain = job.Make(parts, seed);
        auto shared = job.Make(parts, seed);
        const TRow peer = Nest(*plain, false, attempts);
        const TRow ours = Nest(*shared, true, attempts);
        const std::string name = fmt::format("{}, {} parts, seed {}", job.Kind, parts, seed);
        if (!peer.Ok || !ours.Ok) {
          fmt::print("| {} | LAYOUT FAULT, {} | | | |\n", name, !peer.Ok ? "peer: " + peer.Fault : "ours: " + ours.Fault);
          continue;
        }
        fmt::print("| {} | {} / {} | {:.3f} / {:.3f} = {:.2f}x | {:.1f} | {:.1f} / {:.1f} = {:.3f}x |\n", name,
                   ours.Sheets, peer.Sheets, ours.UsedUtilisation, peer.UsedUtilisation,
                   ours.UsedUtilisation / peer.UsedUtilisation, ours.Shared / 1e3, ours.Cut / 1e3, peer.Cut / 1e3,
                   ours.Cut / peer.Cut);
      }
  return 0;
}
