#include "app/batch/BatchConsole.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <filesystem>
#include <stdexcept>

#include <fmt/core.h>
#include <unistd.h>

#include "app/documents/Console.h"
#include "app/documents/Convert.h"
#include "app/views/Outcome.h"
#include "host/core/App.h"
#include "host/core/IO.h"
#include "host/core/Parallel.h"

namespace app::inline batch {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t BarWidth = 30;

std::string Name(const TBatchItem& AItem) { return OneLine(fs::path(AItem.Input).filename().string()); }

// One conversion, run in its child process.
TConverted ConvertItem(const TBatchItem& AItem) {
  std::error_code ec;
  if (fs::equivalent(AItem.Input, AItem.Output, ec)) throw std::runtime_error("the output would replace the input");
  const TConversion done = ConvertDocument(AItem.Input, AItem.Output);
  return {"read by " + done.ReaderClass + ", written by " + done.WriterClass, done.Warnings};
}

}  // namespace

std::shared_ptr<TBatchSettings> AddBatchOptions(CLI::App& ACommand) {
  auto settings = std::make_shared<TBatchSettings>();
  ACommand.add_option("--to", settings->To, "With a folder IN: the extension of the documents to write into OUT")
      ->type_name("EXT")
      ->check([](const std::string& AExt) {
        return AExt.size() > 1 && AExt[0] == '.' ? std::string() : std::string("an extension such as .nsds");
      });
  ACommand.add_option("-j,--jobs", settings->Jobs, "With a folder IN: conversions at once (default: the CPUs the process may use)")
      ->check(CLI::NonNegativeNumber);
  ACommand
      .add_option("--timeout", settings->TimeoutSeconds,
                  "With a folder IN: seconds one conversion may take before it is stopped (default: 300)")
      ->check(CLI::PositiveNumber);
  return settings;
}

bool IsBatch(const std::string& AIn, const TBatchSettings& ASettings) {
  std::error_code ec;
  const bool folder = fs::is_directory(AIn, ec);
  if (folder && ASettings.To.empty()) throw CLI::ValidationError("IN", AIn + " is a folder: give --to EXT");
  if (!folder && !ASettings.To.empty())
    throw CLI::ValidationError("--to", "is for a folder IN; " + AIn + " is not one");
  return folder;
}

bool IsFancyTerminal(std::FILE* AFile) {
  const char* term = std::getenv("TERM");
  return ::isatty(::fileno(AFile)) == 1 && !(term && std::string_view(term) == "dumb");
}

int ConvertFolder(const std::string& AInDir, const std::string& AOutDir, const TBatchSettings& ASettings, bool AJson,
                  std::vector<std::string>& AWarnings) {
  if (!host::CADWriters().FindClass(ASettings.To))
    throw CLI::ValidationError("--to", "no writer is registered for \"" + ASettings.To + "\" files");
  const std::vector<TBatchItem> items = BatchItems(AInDir, AOutDir, ASettings.To);
  fs::create_directories(AOutDir);
  TBatchOptions options;
  options.Jobs = ASettings.Jobs > 0 ? ASettings.Jobs : host::AvailableCpus();
  options.TimeoutSeconds = ASettings.TimeoutSeconds;
  TBatchConsole console(stderr, IsFancyTerminal(stderr), items);
  const std::vector<TBatchOutcome> outcomes =
      RunBatch(items, options, ConvertItem, [&](std::size_t AIndex, const TBatchOutcome& AOutcome) {
        console.Done(AIndex, AOutcome);
        if (AJson)
          PrintOutcomeJson({items[AIndex].Input, AOutcome.Converted ? "converted" : "refused", AOutcome.Message,
                            AOutcome.Warnings, {{"output", items[AIndex].Output}}});
        std::fflush(stdout);
      });
  console.Summary(AOutDir, outcomes);
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    for (const std::string& w : outcomes[i].Warnings) AWarnings.push_back(items[i].Input + ": " + w);
  const bool failed =
      std::any_of(outcomes.begin(), outcomes.end(), [](const TBatchOutcome& o) { return !o.Converted; });
  return failed ? 1 : 0;
}

TBatchConsole::TBatchConsole(std::FILE* AOut, bool ATerminal, const std::vector<TBatchItem>& AItems)
    : FOut(AOut), FTerminal(ATerminal), FItems(AItems) {
  if (FTerminal && !FItems.empty()) DrawBar("");
}

void TBatchConsole::Done(std::size_t AIndex, const TBatchOutcome& AOutcome) {
  ++FDone;
  const TBatchItem& item = FItems[AIndex];
  if (Verbosity() == TVerbosity::Quiet) {
    // refusals are errors, which quiet keeps
    if (!AOutcome.Converted)
      fmt::print(FOut, "{}refused {}: {}\n", FTerminal ? "\r\x1b[K" : "", Name(item), OneLine(AOutcome.Message));
  } else if (FTerminal) {
    if (!AOutcome.Converted) fmt::print(FOut, "\r\x1b[Krefused {}: {}\n", Name(item), OneLine(AOutcome.Message));
    for (const std::string& w : AOutcome.Warnings) fmt::print(FOut, "\r\x1b[Kwarning {}: {}\n", Name(item), OneLine(w));
    DrawBar(Name(item));
  } else if (AOutcome.Converted) {
    fmt::print(FOut, "[{}/{}] converted {} -> {} ({})\n", FDone, FItems.size(), Name(item), OneLine(item.Output),
               OneLine(AOutcome.Message));
    for (const std::string& w : AOutcome.Warnings) fmt::print(FOut, "  warning: {}\n", OneLine(w));
  } else {
    fmt::print(FOut, "[{}/{}] refused {}: {}\n", FDone, FItems.size(), Name(item), OneLine(AOutcome.Message));
  }
  std::fflush(FOut);
}

void TBatchConsole::DrawBar(const std::string& ALast) {
  if (Verbosity() == TVerbosity::Quiet) return;
  // one line narrower than the terminal, so that it never wraps and scrolls
  const auto columns = static_cast<std::size_t>(std::max(TerminalColumns(FOut) - 1, 10));
  const std::string count = fmt::format(" {}/{} ", FDone, FItems.size());
  const std::size_t width = std::min<std::size_t>(BarWidth, columns > count.size() + 12 ? columns - count.size() - 12 : 4);
  const std::size_t total = std::max<std::size_t>(FItems.size(), 1);
  const std::size_t filled = FDone * width / total;
  const std::string bar = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]" + count;
  fmt::print(FOut, "\r\x1b[K{}", FitColumns(bar + ALast, columns));
  std::fflush(FOut);
}

void TBatchConsole::Summary(const std::string& AOutDir, const std::vector<TBatchOutcome>& AOutcomes) {
  if (FTerminal && !FItems.empty()) fmt::print(FOut, "\r\x1b[K");
  const auto converted =
      std::count_if(AOutcomes.begin(), AOutcomes.end(), [](const TBatchOutcome& o) { return o.Converted; });
  const auto warned = std::count_if(AOutcomes.begin(), AOutcomes.end(),
                                    [](const TBatchOutcome& o) { return o.Converted && !o.Warnings.empty(); });
  fmt::print(FOut, "converted {} of {} file{} into {}{}\n", converted, AOutcomes.size(), AOutcomes.size() == 1 ? "" : "s",
             OneLine(AOutDir), warned == 0 ? std::string() : fmt::format(" ({} with warnings)", warned));
  if (converted == static_cast<std::ptrdiff_t>(AOutcomes.size())) return;
  fmt::print(FOut, "refused {}:\n", static_cast<std::ptrdiff_t>(AOutcomes.size()) - converted);
  for (std::size_t i = 0; i < AOutcomes.size(); ++i)
    if (!AOutcomes[i].Converted) fmt::print(FOut, "  {}: {}\n", Name(FItems[i]), OneLine(AOutcomes[i].Message));
}

}  // namespace app::batch