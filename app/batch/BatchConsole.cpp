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
#include "app/documents/SaveCheck.h"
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
  ACommand
      .add_option("--to", settings->To,
                  "With a folder IN or --files-from: the extension of the documents to write into the output folder")
      ->type_name("EXT")
      ->check([](const std::string& AExt) {
        return AExt.size() > 1 && AExt[0] == '.' ? std::string() : std::string("an extension such as .nsds");
      });
  ACommand.add_option("--files-from", settings->FilesFrom,
                      "Work on the documents LIST names, one a line (\"-\": standard input), each into the output "
                      "folder as --to says")
      ->type_name("LIST");
  ACommand
      .add_option("-j,--jobs", settings->Jobs,
                  "With a folder IN or --files-from: documents at once (default: the CPUs the process may use); "
                  "each runs on its share of the CPUs unless --threads says")
      ->check(CLI::NonNegativeNumber);
  ACommand
      .add_option("--timeout", settings->TimeoutSeconds,
                  "With a folder IN or --files-from: seconds one document may take before it is stopped (default: 300)")
      ->check(CLI::PositiveNumber);
  ACommand.add_flag("--skip-existing", settings->SkipExisting,
                    "With a folder IN or --files-from: leave out a document whose output is there and complete "
                    "(not empty, not older than the document)");
  return settings;
}

bool IsBatch(const std::string& AIn, const TBatchSettings& ASettings) {
  if (!ASettings.FilesFrom.empty()) {
    if (ASettings.To.empty()) throw CLI::ValidationError("--files-from", "needs --to EXT, the kind of the outputs");
    return true;
  }
  std::error_code ec;
  const bool folder = fs::is_directory(AIn, ec);
  if (folder && ASettings.To.empty()) throw CLI::ValidationError("IN", AIn + " is a folder: give --to EXT");
  if (!folder && !ASettings.To.empty())
    throw CLI::ValidationError("--to", "is for a folder IN or --files-from; " + AIn + " is not a folder");
  if (ASettings.SkipExisting) throw CLI::ValidationError("--skip-existing", "is for a folder IN or --files-from");
  return folder;
}

std::vector<TBatchItem> BatchItemsOf(const std::string& AIn, const std::string& AOutDir,
                                     const TBatchSettings& ASettings) {
  if (!host::CADWriters().FindClass(ASettings.To))
    throw CLI::ValidationError("--to", "no writer is registered for \"" + ASettings.To + "\" files");
  if (ASettings.FilesFrom.empty()) return BatchItems(AIn, AOutDir, ASettings.To);
  return ListItems(ReadFileList(ASettings.FilesFrom), AOutDir, ASettings.To);
}

int RunDocuments(const std::vector<TBatchItem>& AItems, const std::string& AOutDir, const TBatchSettings& ASettings,
                 bool AJson, const TBatchWork& AWork, std::vector<std::string>& AWarnings) {
  fs::create_directories(AOutDir);
  TBatchOptions options;
  options.Jobs = ASettings.Jobs > 0 ? ASettings.Jobs : host::AvailableCpus();
  options.TimeoutSeconds = ASettings.TimeoutSeconds;
  // the children share the CPUs: -j 15 on 16 CPUs gives each one thread, not 8
  const int threads =
      ASettings.ChildThreads > 0 ? ASettings.ChildThreads : ChildThreadShare(host::AvailableCpus(), options.Jobs);
  PrintNote(fmt::format("{} at once, each on at most {} thread{}", options.Jobs, threads, threads == 1 ? "" : "s"));
  const TConvertItem work = [&AWork, threads](const TBatchItem& AItem) {
    host::SetWorkerThreads(threads);
    return AWork.Do(AItem);
  };
  // the complete outputs are left as they are; the others are done
  std::vector<TBatchOutcome> outcomes(AItems.size());
  std::vector<TBatchItem> todo;
  std::vector<std::size_t> todoIndex;
  for (std::size_t i = 0; i < AItems.size(); ++i) {
    if (ASettings.SkipExisting && OutputComplete(AItems[i])) {
      outcomes[i] = {true, "its output is there and complete", {}, true};
    } else {
      todo.push_back(AItems[i]);
      todoIndex.push_back(i);
    }
  }
  TBatchConsole console(stderr, IsFancyTerminal(stderr), AItems, AWork.Done);
  const auto report = [&](std::size_t AIndex, const TBatchOutcome& AOutcome) {
    console.Done(AIndex, AOutcome);
    if (AJson)
      PrintOutcomeJson({AItems[AIndex].Input,
                        AOutcome.Skipped ? "skipped" : AOutcome.Converted ? AWork.Done : "refused", AOutcome.Message,
                        AOutcome.Warnings, {{"output", AItems[AIndex].Output}}});
    std::fflush(stdout);
  };
  for (std::size_t i = 0; i < AItems.size(); ++i)
    if (outcomes[i].Skipped) report(i, outcomes[i]);
  const std::vector<TBatchOutcome> done =
      RunBatch(todo, options, work, [&](std::size_t AIndex, const TBatchOutcome& AOutcome) {
        report(todoIndex[AIndex], AOutcome);
      });
  for (std::size_t i = 0; i < done.size(); ++i) outcomes[todoIndex[i]] = done[i];
  console.Summary(AOutDir, outcomes);
  for (std::size_t i = 0; i < outcomes.size(); ++i)
    for (const std::string& w : outcomes[i].Warnings) AWarnings.push_back(AItems[i].Input + ": " + w);
  const bool failed =
      std::any_of(outcomes.begin(), outcomes.end(), [](const TBatchOutcome& o) { return !o.Converted; });
  return failed ? 1 : 0;
}

int ConvertFolder(const std::string& AIn, const std::string& AOutDir, const TBatchSettings& ASettings, bool AJson,
                  std::vector<std::string>& AWarnings) {
  const std::vector<TBatchItem> items = BatchItemsOf(AIn, AOutDir, ASettings);
  fs::create_directories(AOutDir);
  // a missing or wrong signing key fails the batch at once, not once per file
  CheckSaveable((fs::path(AOutDir) / ("nestio-batch" + ASettings.To)).string());
  return RunDocuments(items, AOutDir, ASettings, AJson, {ConvertItem, "converted"}, AWarnings);
}

bool IsFancyTerminal(std::FILE* AFile) {
  const char* term = std::getenv("TERM");
  return ::isatty(::fileno(AFile)) == 1 && !(term && std::string_view(term) == "dumb");
}

TBatchConsole::TBatchConsole(std::FILE* AOut, bool ATerminal, const std::vector<TBatchItem>& AItems,
                             std::string ADone)
    : FOut(AOut), FTerminal(ATerminal), FItems(AItems), FDoneWord(std::move(ADone)) {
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
  } else if (AOutcome.Skipped) {
    fmt::print(FOut, "[{}/{}] skipped {}: {} is there and complete\n", FDone, FItems.size(), Name(item),
               OneLine(item.Output));
  } else if (AOutcome.Converted) {
    fmt::print(FOut, "[{}/{}] {} {} -> {} ({})\n", FDone, FItems.size(), FDoneWord, Name(item), OneLine(item.Output),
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
  const auto skipped =
      std::count_if(AOutcomes.begin(), AOutcomes.end(), [](const TBatchOutcome& o) { return o.Skipped; });
  std::string notes;
  if (warned > 0) notes += fmt::format("{} with warnings", warned);
  if (skipped > 0) notes += fmt::format("{}{} skipped: output there", notes.empty() ? "" : ", ", skipped);
  fmt::print(FOut, "{} {} of {} file{} into {}{}\n", FDoneWord, converted, AOutcomes.size(),
             AOutcomes.size() == 1 ? "" : "s", OneLine(AOutDir), notes.empty() ? notes : " (" + notes + ")");
  if (converted == static_cast<std::ptrdiff_t>(AOutcomes.size())) return;
  fmt::print(FOut, "refused {}:\n", static_cast<std::ptrdiff_t>(AOutcomes.size()) - converted);
  for (std::size_t i = 0; i < AOutcomes.size(); ++i)
    if (!AOutcomes[i].Converted) fmt::print(FOut, "  {}: {}\n", Name(FItems[i]), OneLine(AOutcomes[i].Message));
}

}  // namespace app::batch