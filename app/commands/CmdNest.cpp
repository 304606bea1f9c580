// nestio nest: lay the parts of a document out on its plates and save the
// sheet layouts in OUT's format. A nest that leaves a required copy
// unplaced is a failure (nothing written) unless --partial asks for it.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <fmt/core.h>

#include "app/batch/BatchConsole.h"
#include "app/commands/Commands.h"
#include "app/documents/Console.h"
#include "app/documents/Convert.h"
#include "app/documents/Documents.h"
#include "app/documents/SaveCheck.h"
#include "app/nesting/Nest.h"
#include "app/views/DocumentJson.h"
#include "host/core/App.h"
#include "host/core/Parallel.h"
#include "host/core/Texts.h"
#include "host/model/Figures.h"

namespace app::inline commands {

namespace {

struct TNestArgs {
  std::string In, Out;
  nesting::TNestOptions Options;
  double RemnantPercent = nesting::DefaultRemnantShare * 100.0;
  std::string Objective = "edge";
  std::string Plates = "best";
  bool Partial = false;
  bool Json = false;
};

// The version of the layout of `nest --json`, its "schema" member.
constexpr int NestSchema = 1;

// "1 sheet", "2 sheets"
std::string Counted(long long ACount, const char* AWord) {
  return fmt::format("{} {}{}", ACount, AWord, ACount == 1 ? "" : "s");
}

// Empty when AText is a finite percentage from 0 to 100.
std::string PercentError(const std::string& AText) {
  double value = 0.0;
  const char* end = AText.data() + AText.size();
  const auto [ptr, ec] = std::from_chars(AText.data(), end, value);
  if (ec == std::errc() && ptr == end && std::isfinite(value) && value >= 0.0 && value <= 100.0) return {};
  const bool number = (ec == std::errc() || ec == std::errc::result_out_of_range) && ptr == end && !std::isnan(value);
  return fmt::format("\"{}\" is {}: give a percentage from 0 to 100", AText, number ? "out of range" : "not a number");
}

// The copies the job asks for: those of the parts read, and those of the
// parts the reader left out because their template gave no shape.
struct TCopies {
  long long Required = 0;
  long long LeftOut = 0;
};

TCopies CountCopies(const nesting::TNestJob& AJob) {
  TCopies c;
  for (const nesting::TJobPart& p : AJob.Parts) c.Required += p.Amount;
  const std::string leftOut = host::AppSys().GetParam(host::LeftOutCopiesParam);
  if (!leftOut.empty()) c.LeftOut = std::max(0LL, std::stoll(leftOut));
  c.Required += c.LeftOut;
  return c;
}

// One line per reason a copy was not placed.
std::vector<std::string> UnplacedLines(const nesting::TNestOutcome& AOutcome, const TCopies& ACopies) {
  std::vector<std::string> lines;
  for (const nesting::TUnplaced& u : AOutcome.Plan.Unplaced)
    lines.push_back(fmt::format("{} x \"{}\" not placed: {}", u.Count,
                                OneLine(AOutcome.Job.Parts[static_cast<std::size_t>(u.Part)].Part->GetName()), u.Reason));
  if (ACopies.LeftOut > 0)
    lines.push_back(fmt::format("{} cop{} not placed: left out of the job at load (the template gave no shape)",
                                ACopies.LeftOut, ACopies.LeftOut == 1 ? "y" : "ies"));
  return lines;
}

std::string Summary(const nesting::TNestPlan& APlan, long long ARequired, int ALayouts) {
  return fmt::format("{} of {} copies placed on {} in {} ({}, {:.1f} s{})", APlan.PlacedCount(), ARequired,
                     Counted(static_cast<long long>(APlan.Sheets.size()), "sheet"), Counted(ALayouts, "layout"),
                     Counted(APlan.Attempts, "attempt"), APlan.Seconds, APlan.TimedOut ? ", time limit reached" : "");
}

// The length cut when every shared edge is cut once for both its parts.
double CommonLineCut(double ACutLength, double ASharedLength) { return std::max(ACutLength - ASharedLength, 0.0); }

void PrintSheets(const host::TCADNestDocument& ADocument) {
  const host::TDocumentFigures figures = host::DocumentFigures(ADocument);
  for (const host::TSheetFigures& s : figures.Sheets) {
    fmt::print("  sheet {}: {} x{}, {}, utilisation {:.1f} % of the sheet, {:.1f} % of the used length", s.Index + 1,
               OneLine(s.PlateName), s.Plates, Counted(s.PartCount, "part"), s.Utilisation() * 100.0,
               s.UsedUtilisation() * 100.0);
    for (const host::TRemnantFigures& r : s.Remnants) fmt::print(", remnant {:g} x {:g}", r.Width, r.Height);
    if (s.SharedEdgeLength > 0.0)
      fmt::print(", shared edges {:g}, cut length {:g} with them cut once", s.SharedEdgeLength,
                 CommonLineCut(s.Cut.CutLength, s.SharedEdgeLength));
    fmt::print("\n");
  }
}

// The result as one object (docs/cli.md): what was placed of what was
// asked, each layout's figures, why each plate was taken, what was left out.
views::TJson ResultJson(const TNestArgs& AArgs, const host::TCADNestDocument& ADocument,
                        const nesting::TNestOutcome& AOutcome, const TCopies& ACopies, const std::string& AWriter) {
  const nesting::TNestPlan& plan = AOutcome.Plan;
  views::TJson layouts = views::TJson::array();
  const host::TDocumentFigures figures = host::DocumentFigures(ADocument);
  for (const host::TSheetFigures& s : figures.Sheets) {
    views::TJson remnants = views::TJson::array();
    for (const host::TRemnantFigures& r : s.Remnants) remnants.push_back({{"width", r.Width}, {"height", r.Height}});
    layouts.push_back({{"plate", s.PlateName},
                       {"amount", s.Plates},
                       {"parts", s.PartCount},
                       {"utilisation", s.Utilisation()},
                       {"usedLengthUtilisation", s.UsedUtilisation()},
                       {"cutLength", s.Cut.CutLength},
                       {"sharedEdgeLength", s.SharedEdgeLength},
                       {"commonLineCutLength", CommonLineCut(s.Cut.CutLength, s.SharedEdgeLength)},
                       {"remnants", remnants}});
  }
  views::TJson unplaced = views::TJson::array();
  for (const nesting::TUnplaced& u : plan.Unplaced)
    unplaced.push_back({{"part", AOutcome.Job.Parts[static_cast<std::size_t>(u.Part)].Part->GetName()},
                        {"count", u.Count},
                        {"reason", u.Reason}});
  if (ACopies.LeftOut > 0)
    unplaced.push_back({{"part", nullptr},
                        {"count", ACopies.LeftOut},
                        {"reason", "left out of the job at load (the template gave no shape)"}});
  return {{"schema", NestSchema},
          {"file", AArgs.In},
          {"output", AArgs.Out},
          {"written", !AWriter.empty()},
          {"writer", AWriter.empty() ? views::TJson(nullptr) : views::TJson(AWriter)},
          {"placed", plan.PlacedCount()},
          {"required", ACopies.Required},
          {"sheets", plan.Sheets.size()},
          {"attempts", plan.Attempts},
          {"seconds", plan.Seconds},
          {"timeLimitReached", plan.TimedOut},
          {"cutLength", figures.Cut.CutLength},
          {"sharedEdgeLength", figures.SharedEdgeLength},
          {"commonLineCutLength", CommonLineCut(figures.Cut.CutLength, figures.SharedEdgeLength)},
          {"commonLine", AArgs.Options.CommonLine},
          {"commonLineNotes", AOutcome.Notes},
          {"plateReasons", plan.PlateReasons},
          {"layouts", layouts},
          {"unplaced", unplaced}};
}

void PrintJson(const views::TJson& AJson) {
  fmt::print("{}\n", AJson.dump(2, ' ', false, views::TJson::error_handler_t::replace));
}

std::string Joined(const std::vector<std::string>& ALines) {
  std::string out;
  for (const std::string& l : ALines) out += (out.empty() ? "" : "; ") + l;
  return out;
}

// What a nest in a batch child reports instead of printing.
struct TNestReport {
  std::string Summary;
  std::vector<std::string> Warnings;
};

// Nests AArgs.In into AArgs.Out; raises when it cannot. With AReport the
// warnings and the summary go there (a batch child), else to the console.
void NestFile(const TNestArgs& AArgs, TContext& AContext, TNestReport* AReport) {
  const auto warn = [&AContext, AReport](const std::vector<std::string>& AWarnings) {
    if (AReport)
      AReport->Warnings.insert(AReport->Warnings.end(), AWarnings.begin(), AWarnings.end());
    else
      AContext.Warn(AWarnings);
  };
  DeriveIdentifiersFrom(AArgs.In);  // the layouts' identifiers too, when reproducible
  TOpenedDocument opened = OpenNamedDocument(AArgs.In);
  warn(opened.Warnings);
  RequireNestData(*opened.Document, AArgs.In);
  nesting::TNestJob job;
  try {
    job = nesting::ReadJob(*opened.Document);
  } catch (const std::exception& e) {
    throw std::runtime_error(AboutFile(AArgs.In, e.what()));
  }
  const TCopies copies = CountCopies(job);
  if (copies.Required == 0)
    throw std::runtime_error(AArgs.In + " holds no part to nest (every part is skipped or has an amount below 1)");
  CheckSaveable(AArgs.Out);  // everything that can make the save fail, before the search
  nesting::TNestOptions options = AArgs.Options;
  options.Threads = host::WorkerThreads();
  options.Objective =
      AArgs.Objective == "engine" ? nesting::TPlacementObjective::EngineDefault : nesting::TPlacementObjective::Edge;
  options.Plates = AArgs.Plates == "order" ? nesting::TPlateChoice::Order : nesting::TPlateChoice::Best;
  if (!AReport && !AContext.Quiet)
    options.Progress = [](const std::string& ALine) { fmt::print(stderr, "nestio: nest: {}\n", ALine); };
  nesting::TNestOutcome outcome;
  try {
    outcome = nesting::NestDocument(*opened.Document, options, AArgs.RemnantPercent / 100.0);
  } catch (const nesting::ELayoutFault& e) {
    throw std::runtime_error(AboutFile(AArgs.In, e.what()));
  }
  if (!AReport && !AContext.Quiet)  // like the progress: what the run did, not a warning
    for (const std::string& note : outcome.Notes) fmt::print(stderr, "nestio: nest: {}\n", OneLine(note));
  const std::vector<std::string> unplaced = UnplacedLines(outcome, copies);
  const std::string summary =
      Summary(outcome.Plan, copies.Required, opened.Document->NestResults().GetCount());
  // an incomplete nest is a failure unless asked for: nothing is written
  const bool complete = outcome.Plan.PlacedCount() == copies.Required;
  if (!complete && (!AArgs.Partial || outcome.Plan.PlacedCount() == 0 || AContext.Strict)) {
    if (AArgs.Json) PrintJson(ResultJson(AArgs, *opened.Document, outcome, copies, ""));
    const std::string what = outcome.Plan.PlacedCount() == 0 ? "no part could be nested" : summary;
    throw std::runtime_error(
        fmt::format("{}: {}: {}{}", AArgs.In, what, Joined(unplaced),
                    AArgs.Partial || outcome.Plan.PlacedCount() == 0 ? "" : " (give --partial to write it all the same)"));
  }
  warn(unplaced);
  const TSavedDocument saved = SaveDocumentAs(*opened.Document, AArgs.Out);
  const std::string& writer = saved.WriterClass;
  // a format without layouts (or parts, plates) is written all the same, and says what it left out
  warn(ConversionLosses(*opened.Document, saved, AArgs.Out));
  if (AReport) {
    AReport->Summary = summary + ", written by " + writer;
    return;
  }
  if (AArgs.Json) {
    PrintJson(ResultJson(AArgs, *opened.Document, outcome, copies, writer));
    return;
  }
  fmt::print("{}\n", summary);
  for (const std::string& r : outcome.Plan.PlateReasons) fmt::print("  {}\n", OneLine(r));
  PrintSheets(*opened.Document);
  fmt::print("{} -> {} (written by {})\n", OneLine(AArgs.In), OneLine(AArgs.Out), writer);
}

}  // namespace

void AddNestCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("nest", "Lay the parts of a document out on its plates and save the sheet layouts");
  auto args = std::make_shared<TNestArgs>();
  // FILE is checked in the callback: --files-from names the documents instead
  cmd->add_option("FILE", args->In, "Document with nest parts and plates (job ticket, session, package)");
  cmd->add_option("-o,--output", args->Out,
                  "Document to write (its extension picks the writer); with --files-from the folder of the outputs")
      ->required();
  cmd->add_option("--time", args->Options.Seconds, "Time bound of the whole run in seconds (default: 10)")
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
      ->check(CLI::Validator([](std::string& AText) { return PercentError(AText); }, "PERCENT"));
  cmd->add_option("--objective", args->Objective, "Placement objective: edge (toward one edge) or engine "
                                                  "(the engine's own, around the centre)")
      ->check(CLI::IsMember({"edge", "engine"}));
  cmd->add_option("--plates", args->Plates, "Plates taken first: best (the least plate area) or order (table order)")
      ->check(CLI::IsMember({"best", "order"}));
  cmd->add_flag("--common-line", args->Options.CommonLine,
                "Place copies of rectangular parts that allow it edge to edge, sharing one cut (default: off)");
  cmd->add_flag("--json", args->Json, "Print the result as one JSON object (schema in docs/cli.md)");
  cmd->add_flag("--partial", args->Partial,
                "Write the nest even when copies could not be placed (they are warnings; else exit 1, nothing written)");
  cmd->add_option("--key", AContext.SigningKey, "Private key (PEM) that signs packages (as for convert)")->type_name("FILE");
  auto batch = AddBatchOptions(*cmd);  // --files-from LIST --to EXT -o OUT_DIR: every document of the list
  cmd->callback([&AContext, args, batch] {
    AContext.EnsurePlugin();
    if (!batch->FilesFrom.empty()) {
      if (!args->In.empty()) throw CLI::ValidationError("FILE", "give the documents in --files-from LIST alone");
      IsBatch("", *batch);
      batch->ChildThreads = AContext.Reproducible ? 1 : AContext.Threads;  // else each child its share
      const TBatchWork work{[&AContext, args](const TBatchItem& AItem) {
                              TNestArgs one = *args;
                              one.In = AItem.Input;
                              one.Out = AItem.Output;
                              one.Json = false;
                              TNestReport report;
                              NestFile(one, AContext, &report);
                              return TConverted(report.Summary, report.Warnings);
                            },
                            "nested"};
      AContext.ExitCode = RunDocuments(BatchItemsOf("", args->Out, *batch), args->Out, *batch, args->Json, work,
                                       AContext.Warnings);
      return;
    }
    if (args->In.empty()) throw CLI::RequiredError("FILE");
    if (!batch->To.empty()) throw CLI::ValidationError("--to", "is for --files-from");
    if (batch->SkipExisting) throw CLI::ValidationError("--skip-existing", "is for --files-from");
    NestFile(*args, AContext, nullptr);
  });
}

}  // namespace app::commands
