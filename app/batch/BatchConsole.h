#pragma once
// The batch forms of convert and nest (`nestio convert --to EXT IN_DIR
// OUT_DIR`, `--files-from LIST`), with their progress (a bar on a terminal, a
// line per document otherwise) and their summary.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/batch/Batch.h"

namespace app::inline batch {

// The batch options of convert and nest: a folder IN, or a list of files.
struct TBatchSettings {
  std::string To;  // --to: extension of the outputs
  int Jobs = 0;    // --jobs: documents at once, 0 for one per core
  double TimeoutSeconds = 300;
  std::string FilesFrom;      // --files-from: a list of documents, one a line ("-": standard input)
  bool SkipExisting = false;  // --skip-existing: leave out a document whose output is complete (OutputComplete)
  int ChildThreads = 0;       // threads each child may use; 0: its share of the CPUs (ChildThreadShare)
};

// Declares --to, -j/--jobs, --timeout, --files-from and --skip-existing on
// ACommand.
std::shared_ptr<TBatchSettings> AddBatchOptions(CLI::App& ACommand);

// True when AIn is a folder or a list is given (then --to is required);
// raises a usage error for --to without either.
bool IsBatch(const std::string& AIn, const TBatchSettings& ASettings);

// The documents of a batch into AOutDir: those of --files-from, else the
// files of the folder AIn.
std::vector<TBatchItem> BatchItemsOf(const std::string& AIn, const std::string& AOutDir,
                                     const TBatchSettings& ASettings);

// What a command does to one document of a batch, in its child process, and
// the word that says it was done ("converted", "nested").
struct TBatchWork {
  TConvertItem Do;
  std::string Done;
};

// Does AWork for every item of AItems into AOutDir (made when missing), each
// in a child process on its share of the threads, leaving out the complete
// ones with --skip-existing; returns the exit code: 0 when every document
// was done (or skipped), 1 when any was refused. Progress and the summary go
// to stderr; with AJson one JSON object per document goes to stdout. Every
// warning of a document done is appended to AWarnings ("file: text").
int RunDocuments(const std::vector<TBatchItem>& AItems, const std::string& AOutDir, const TBatchSettings& ASettings,
                 bool AJson, const TBatchWork& AWork, std::vector<std::string>& AWarnings);

// Converts every document of the batch (the folder AIn, or the list) into
// AOutDir through the registries, as `convert` does one (RunDocuments).
int ConvertFolder(const std::string& AIn, const std::string& AOutDir, const TBatchSettings& ASettings, bool AJson,
                  std::vector<std::string>& AWarnings);

// True when AFile is a terminal that takes escape codes (TERM is not "dumb").
bool IsFancyTerminal(std::FILE* AFile);

// Shows a batch's progress on AOut and its summary at the end. On a terminal
// one bar is redrawn in place, with the refused files and the warnings
// listed above it; elsewhere every document gives one line, and a line per
// warning.
class TBatchConsole {
 public:
  // ADone: the word for a document done ("converted").
  TBatchConsole(std::FILE* AOut, bool ATerminal, const std::vector<TBatchItem>& AItems,
                std::string ADone = "converted");
  void Done(std::size_t AIndex, const TBatchOutcome& AOutcome);
  // The closing summary: how many were done (how many of those with
  // warnings, how many skipped), and every refused file with its reason.
  void Summary(const std::string& AOutDir, const std::vector<TBatchOutcome>& AOutcomes);

 private:
  void DrawBar(const std::string& ALast);

  std::FILE* FOut;
  bool FTerminal;
  const std::vector<TBatchItem>& FItems;
  std::string FDoneWord;
  std::size_t FDone = 0;
};

}  // namespace app::batch