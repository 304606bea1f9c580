// nestio nest: lay the parts of a document out on its plates and save the
// sheet layouts in OUT's format.

#include <algorithm>
#include <stdexcept>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/documents/Console.h"
#include "app/documents/Documents.h"
#include "app/nesting/Nest.h"
#include "host/core/Parallel.h"
#include "host/model/Figures.h"

namespace app::inline commands {

namespace {

struct TNestArgs {
  std::string In, Out;
  nesting::TNestOptions Options;
  double RemnantPercent = nesting::DefaultRemnantShare * 100.0;
  std::string Objective = "edge";
};

// "1 sheet", "2 sheets"
std::string Counted(long long ACount, const char* AWord) {
  return fmt::format("{} {}{}", ACount, AWord, ACount == 1 ? "" : "s");
}

void PrintOutcome(const host::TCADNestDocument& ADocument, const nesting::TNestOutcome& AOutcome) {
  const nesting::TNestPlan& plan = AOutcome.Plan;
  fmt::print("{} placed on {} in {} ({}, {:.1f} s{})\n", Counted(plan.PlacedCount(), "part"),
             Counted(static_cast<long long>(plan.Sheets.size()), "sheet"), Counted(ADocument.NestResults().GetCount(), "layout"),
             Counted(plan.Attempts, "attempt"), plan.Seconds, plan.TimedOut ? ", time limit reached" : "");
  const host::TDocumentFigures figures = host::DocumentFigures(ADocument);
  for (const host::TSheetFigures& s : figures.Sheets) {
    fmt::print("  sheet {}: {} x{}, {}, utilisation {:.1f} %", s.Index + 1, OneLine(s.PlateName), s.Plates,
               Counted(s.PartCount, "part"),
               s.Utilisation() * 100.0);
    for (const host::TRemnantFigures& r : s.Remnants) fmt::print(", remnant {:g} x {:g}", r.Width, r.Height);
    fmt::print("\n");
  }
}

}  // namespace

void AddNestCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("nest", "Lay the parts of a document out on its plates and save the sheet layouts");
  auto args = std::make_shared<TNestArgs>();
  cmd->add_option("FILE", args->In, "Document with nest parts and plates (job ticket, session, package)")->required();
  cmd->add_option("-o,--output", args->Out, "Document to write (its extension picks the writer)")->required();
  cmd->add_option("--time", args->Options.Seconds, "Time bound of the search in seconds (default: 10)")
      ->check(CLI::Validator([](std::string& AText) { return BoundedNumberError(AText, 86400.0, "seconds"); },
                             "SECONDS"));
  cmd->add_option("--rotations", args->Options.Rotations,
                  "Evenly spaced orientations tried per part; 1 = as drawn (default: 4)")
      ->check(WholeNumber(1, 360, "N"));
  cmd->add_option("--seed", args->Options.Seed, "Seed of the shaken part orders (default: 1)")
      ->check(WholeNumber(0, 4294967295LL, "K"));
  cmd->add_option("--attempts", args->Options.Attempts,
                  "The most part orders to try (default: as many as the time allows)")
      ->check(WholeNumber(0, 100000, "A"));
  cmd->add_option("--remnant", args->RemnantPercent,
                  "Keep the unused end of a plate's last sheet when larger than this share of it, in % (default: 20)")
      ->check(CLI::Range(0.0, 100.0));
  cmd->add_option("--objective", args->Objective, "Placement objective: edge (toward one edge) or engine "
                                                  "(the engine's own, around the centre)")
      ->check(CLI::IsMember({"edge", "engine"}));
  cmd->add_option("--key", AContext.SigningKey, "Private key (PEM) that signs packages (as for convert)");
  cmd->callback([&AContext, args] {
    AContext.EnsurePlugin();
    TOpenedDocument opened = OpenNamedDocument(args->In);
    AContext.Warn(opened.Warnings);
    RequireNestData(*opened.Document, args->In);
    RequireWriter(args->Out);  // before the search, not after it
    if (nesting::ReadJob(*opened.Document).Parts.empty())
      throw std::runtime_error(args->In + " holds no part to nest (every part is skipped or has an amount below 1)");
    nesting::TNestOptions options = args->Options;
    options.Threads = host::WorkerThreads();
    options.Objective =
        args->Objective == "engine" ? nesting::TPlacementObjective::EngineDefault : nesting::TPlacementObjective::Edge;
    options.Progress = [](const std::string& ALine) { fmt::print(stderr, "nestio: nest: {}\n", ALine); };
    const nesting::TNestOutcome outcome = nesting::NestDocument(*opened.Document, options, args->RemnantPercent / 100.0);
    std::vector<std::string> unplaced;
    for (const nesting::TUnplaced& u : outcome.Plan.Unplaced)
      unplaced.push_back(fmt::format("{} x \"{}\" not placed: {}", u.Count,
                                     OneLine(outcome.Job.Parts[static_cast<std::size_t>(u.Part)].Part->GetName()),
                                     u.Reason));
    // a nest that places nothing of a job with parts has failed: nothing is
    // written; otherwise a part left out is a warning (--strict fails on it)
    if (outcome.Plan.PlacedCount() == 0 && !outcome.Job.Parts.empty()) {
      std::string reasons;
      for (const std::string& u : unplaced) reasons += (reasons.empty() ? "" : "; ") + u;
      throw std::runtime_error(args->In + ": no part could be nested: " + reasons);
    }
    AContext.Warn(unplaced);
    const std::string writer = SaveDocument(*opened.Document, args->Out);
    // a format without layouts (or parts, plates) is written all the same, and says what it left out
    AContext.Warn(ConversionLosses(*opened.Document, args->Out));
    PrintOutcome(*opened.Document, outcome);
    fmt::print("{} -> {} (written by {})\n", OneLine(args->In), OneLine(args->Out), writer);
  });
}

}  // namespace app::commands