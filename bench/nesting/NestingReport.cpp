// The quality of nesting, beside the engine's own configuration as the peer:
// the example job and generated jobs of 50, 200 and 1,000 parts (sheets
// used against the area lower bound, utilisation of every full sheet, the
// remnant kept, the time), and published strip-packing instances (density
// reached against the best-known density). Every layout goes through the
// same independent check as in the tests before a figure is printed.
//
//   nestio_nesting_report [SECONDS [SECTION]]
//     SECONDS  time bound per nest (default 60, or $NESTIO_BENCH_NEST_SECONDS)
//     SECTION  only the sections whose title holds this text ("1000", "Strip", ...)
//     CONFIG   only the configurations whose name holds this text ("peer", "ours", ...)
//   $NESTIO_BENCH_NEST_SAVE=DIR  also draws every sheet of every nested job there
//                                (DIR/<job>-<configuration>-<sheet>.svg)

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>

#include "app/documents/Documents.h"
#include "app/drawing/SheetDrawing.h"
#include "app/drawing/SvgDrawing.h"
#include "app/nesting/LayoutCheck.h"
#include "app/nesting/Nest.h"
#include "host/core/App.h"
#include "host/core/ModuleVersion.h"
#include "host/core/PluginModule.h"
#include "host/jobs/JobTemplateLoader.h"
#include "host/model/Figures.h"
#include "tools/gen-job/JobGenerator.h"
#include "tools/gen-job/StripJob.h"

namespace {

using app::nesting::TNestOptions;
using app::nesting::TPlacementObjective;

struct TConfig {
  const char* Name;
  TPlacementObjective Objective;
  bool OneAttempt;
};

// ours beside the engine's default placement; the middle row shows what the
// objective alone earns before part orders are tried
const TConfig AllConfigs[] = {
    {"engine default (peer)", TPlacementObjective::EngineDefault, true},
    {"edge objective, 1 order", TPlacementObjective::Edge, true},
    {"ours (edge, orders in time)", TPlacementObjective::Edge, false},
};

// the configurations measured (all, or those the command line names)
std::vector<TConfig> Configs(std::begin(AllConfigs), std::end(AllConfigs));

TNestOptions Options(const TConfig& AConfig, double ASeconds, int ARotations) {
  TNestOptions o;
  o.Seconds = ASeconds;
  o.Rotations = ARotations;
  o.Threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 4U));
  o.Objective = AConfig.Objective;
  o.Attempts = AConfig.OneAttempt ? 1 : 0;
  o.Compress = !AConfig.OneAttempt;
  return o;
}

// Fails loudly when a layout breaks a promise: a figure of a wrong layout is worth nothing.
bool Checked(const host::TCADNestDocument& ADocument) {
  const app::nesting::TLayoutCheck check = app::nesting::CheckLayouts(ADocument);
  for (const std::string& f : check.Faults) fmt::print("    LAYOUT FAULT: {}\n", f);
  return check.Faults.empty();
}

// Every sheet of a nested job drawn for a look at it, when $NESTIO_BENCH_NEST_SAVE names a folder.
void Draw(const host::TCADNestDocument& ADocument, const std::string& AJob, const TConfig& AConfig) {
  const char* dir = std::getenv("NESTIO_BENCH_NEST_SAVE");
  if (dir == nullptr || *dir == '\0') return;
  std::string name = AJob + "-" + AConfig.Name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
  int k = 0;
  for (const auto& sheet : ADocument.NestResults()) {
    app::WriteSvgFile((std::filesystem::path(dir) / fmt::format("{}-{}.svg", name, k + 1)).string(),
                      app::SheetSvg(ADocument, *sheet, k));
    ++k;
  }
}

void ReportJob(const std::string& AName, const std::string& AShort,
               const std::function<std::unique_ptr<host::TCADNestDocument>()>& AMake, double ASeconds) {
  fmt::print("\n{}\n", AName);
  fmt::print("  {:<28} {:>6} {:>6} {:>7} {:>22} {:>9} {:>8}\n", "configuration", "sheets", "bound", "placed",
             "full-sheet utilisation", "remnant", "time");
  for (const TConfig& c : Configs) {
    std::unique_ptr<host::TCADNestDocument> doc = AMake();
    const app::nesting::TNestOutcome outcome = app::nesting::NestDocument(*doc, Options(c, ASeconds, 4));
    const bool ok = Checked(*doc);
    Draw(*doc, AShort, c);
    const host::TDocumentFigures f = host::DocumentFigures(*doc);
    // the area lower bound: all part area over one plate's area, rounded up
    double partArea = 0.0, plateArea = 0.0;
    for (std::size_t i = 0; i < f.Parts.size(); ++i) partArea += f.Parts[i].Area * double(f.Parts[i].Required);
    if (!doc->NestPlates().Empty()) {
      const host::TRect2D b = doc->NestPlates().GetPlate(0)->GetShapes().GetBounds();
      plateArea = b.Width() * b.Height();
    }
    const long long bound = plateArea > 0.0 ? static_cast<long long>(std::ceil(partArea / plateArea)) : 0;
    std::string full;
    double remnant = 0.0;
    for (const host::TSheetFigures& s : f.Sheets) {
      for (const host::TRemnantFigures& r : s.Remnants) remnant += r.Area * s.Plates;
      const bool last = &s == &f.Sheets.back();
      if (!last) full += fmt::format("{}{:.1f}{}", full.empty() ? "" : " ", s.Utilisation() * 100.0,
                                     s.Plates > 1 ? fmt::format("x{}", s.Plates) : "");
    }
    if (full.empty()) full = "(one sheet, not full)";
    fmt::print("  {:<28} {:>6} {:>6} {:>7} {:>22} {:>8.0f}k {:>7.1f}s{}\n", c.Name, f.PlatesUsed, bound,
               fmt::format("{}/{}", f.Placed, f.Required), full, remnant / 1000.0, outcome.Plan.Seconds,
               ok ? "" : "  (layout faults!)");
  }
}

void ReportStrips(const std::filesystem::path& AFolder, double ASeconds) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(AFolder))
    if (e.path().extension() == ".txt") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  fmt::print("\nStrip packing: density reached / best-known density\n");
  fmt::print("  {:<10} {:>7}", "instance", "best");
  for (const TConfig& c : Configs) fmt::print(" {:>30}", c.Name);
  fmt::print("\n");
  for (const auto& file : files) {
    const tools::TStrip strip = tools::ReadStrip(file);
    const double scale = 1000.0 / strip.Height;  // the strip 1,000 high: the engine works in thousandths
    fmt::print("  {:<10} {:>7}", strip.Name, strip.Best > 0.0 ? fmt::format("{:.4f}", strip.Best) : "-");
    for (const TConfig& c : Configs) {
      double area = 0.0;
      std::unique_ptr<host::TCADNestDocument> doc = tools::StripJob(strip, scale, area);
      const app::nesting::TNestOutcome outcome =
          app::nesting::NestDocument(*doc, Options(c, ASeconds, strip.Rotations), 1.0);
      const bool ok = Checked(*doc) && outcome.Plan.Unplaced.empty();
      // the length used: from the leftmost to the rightmost placed part
      host::TRect2D used;
      for (const auto& r : doc->NestResults())
        for (const host::TGksNestedPart* p : host::PlacedPartsOf(*r)) used.Include(p->GetBounds());
      const double density = used.Empty ? 0.0 : area / (used.Width() * strip.Height * scale);
      fmt::print(" {:>13.4f} = {:>5} {:>6.1f}s{}", density, strip.Best > 0.0 ? fmt::format("{:.2f}x", density / strip.Best) : "-", outcome.Plan.Seconds,
                 ok ? "" : "!");
    }
    fmt::print("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 60.0;
  if (const char* env = std::getenv("NESTIO_BENCH_NEST_SECONDS")) seconds = std::atof(env);
  if (argc > 1) seconds = std::atof(argv[1]);
  const std::string only = argc > 2 ? argv[2] : "";
  auto wanted = [&only](const std::string& ATitle) { return ATitle.find(only) != std::string::npos; };
  if (argc > 3) {
    const std::string config = argv[3];
    std::erase_if(Configs, [&config](const TConfig& c) { return std::string(c.Name).find(config) == std::string::npos; });
  }
  fmt::print("Nesting quality, time bound {:g} s per nest, {} threads (every layout checked)\n", seconds,
             std::clamp(std::thread::hardware_concurrency(), 1U, 4U));

  host::AppSys().SetSetting(host::settings::TemplateDir, NESTIO_SOURCE_DIR "/examples/templates");
  host::OfferJobTemplateLoader();
  host::TPluginModule module(NESTIO_MODULE_PATH);
  if (wanted("Example job"))
    ReportJob("Example job (examples/job.qxjob)", "example",
              [] { return std::move(app::OpenDocument(NESTIO_SOURCE_DIR "/examples/job.qxjob").Document); }, seconds);
  for (const int parts : {50, 200, 1000}) {
    const std::string title = fmt::format("Generated job of {} parts (rectangles, discs with holes, L-shapes, irregular plates; "
                                          "3000 x 1500 sheets, gap 5, margin 10)",
                                          parts);
    if (!wanted(title)) continue;
    ReportJob(title, fmt::format("generated{}", parts),
              [parts] {
                tools::TJobSpec spec;
                spec.Parts = parts;
                spec.Seed = 2026;
                return tools::GenerateJob(spec);
              },
              seconds);
  }
  if (wanted("Strip packing")) ReportStrips(NESTIO_SOURCE_DIR "/bench/data/strip", seconds);
  return 0;
}
