#pragma once
// `nestio convert --to EXT IN_DIR OUT_DIR`: the folder form of convert, with
// its progress (a bar on a terminal, a line per document otherwise) and its
// summary.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/batch/Batch.h"

namespace app::inline batch {

// The folder options of the convert command.
struct TBatchSettings {
  std::string To;  // --to: extension of the outputs
  int Jobs = 0;    // --jobs: conversions at once, 0 for one per core
  double TimeoutSeconds = 300;
};

// Declares --to, -j/--jobs and --timeout on the convert command ACommand.
std::shared_ptr<TBatchSettings> AddBatchOptions(CLI::App& ACommand);

// True when AIn is a folder (then --to is required); raises a usage error
// for --to without a folder.
bool IsBatch(const std::string& AIn, const TBatchSettings& ASettings);

// Converts every file of AInDir into AOutDir (made when missing) through the
// registries, as `convert` does one; returns the exit code: 0 when every
// file was converted, 1 when any was refused. Progress and the summary go to
// stderr; with AJson one JSON object per file goes to stdout. Every warning
// of a converted file is appended to AWarnings ("file: text").
int ConvertFolder(const std::string& AInDir, const std::string& AOutDir, const TBatchSettings& ASettings, bool AJson,
                  std::vector<std::string>& AWarnings);

// True when AFile is a terminal that takes escape codes (TERM is not "dumb").
bool IsFancyTerminal(std::FILE* AFile);

// Shows a batch's progress on AOut and its summary at the end. On a terminal
// one bar is redrawn in place, with the refused files and the warnings
// listed above it; elsewhere every document gives one line, and a line per
// warning.
class TBatchConsole {
 public:
  TBatchConsole(std::FILE* AOut, bool ATerminal, const std::vector<TBatchItem>& AItems);
  void Done(std::size_t AIndex, const TBatchOutcome& AOutcome);
  // The closing summary: how many were converted (and how many of those with
  // warnings), and every refused file with its reason.
  void Summary(const std::string& AOutDir, const std::vector<TBatchOutcome>& AOutcomes);

 private:
  void DrawBar(const std::string& ALast);

  std::FILE* FOut;
  bool FTerminal;
  const std::vector<TBatchItem>& FItems;
  std::size_t FDone = 0;
};

}  // namespace app::batch