#pragma once
// Room app/batch: converting folders of documents in child processes. It
// uses app/views (for the outcome of each file), app/documents and the host.
//
// Converting a folder of documents: each document in its own child process,
// several at once, so a reader that crashes or hangs never stops the batch,
// never touches another document's output and never shares the host's
// per-process state (the application object) with another conversion.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace app::inline batch {

// One document of a batch and the file it becomes.
struct TBatchItem {
  std::string Input;
  std::string Output;
};

// How the conversion of one item ended.
struct TBatchOutcome {
  bool Converted = false;
  std::string Message;  // what the conversion reported, or why it failed
  std::vector<std::string> Warnings;
  bool Skipped = false;  // not done: its output was there and complete (then Converted too)
};

// What a conversion that succeeded reports: its message and its warnings.
struct TConverted {
  TConverted(std::string AMessage = {}, std::vector<std::string> AWarnings = {})  // NOLINT: a message alone converts
      : Message(std::move(AMessage)), Warnings(std::move(AWarnings)) {}
  std::string Message;
  std::vector<std::string> Warnings;
};

struct TBatchOptions {
  int Jobs = 1;                 // conversions running at once (at least 1)
  double TimeoutSeconds = 300;  // a conversion still running then is killed
};

// The items for every regular file in AInDir (not its subfolders), sorted by
// name, each with the output AOutDir/<stem><AExt>; where several files share
// a stem, each of them keeps its whole name: AOutDir/<name><AExt>. Raises
// when AInDir cannot be read, when two inputs would be written to one output
// (a.nsd, a.nsds and a.nsds.nsds into .nsds), or when an output would
// replace another input of the batch.
std::vector<TBatchItem> BatchItems(const std::string& AInDir, const std::string& AOutDir, const std::string& AExt);

// The items for AInputs, in the order given, named as BatchItems names the
// files of a folder (AOutDir/<stem><AExt>, or the whole name where stems
// repeat); raises as BatchItems does when two would share an output.
std::vector<TBatchItem> ListItems(const std::vector<std::string>& AInputs, const std::string& AOutDir,
                                  const std::string& AExt);

// The documents a list names: one path a line of the file AList ("-":
// standard input), without the line ends; empty lines are left out. Raises
// when the list cannot be read.
std::vector<std::string> ReadFileList(const std::string& AList);

// True when AItem's output is there and complete, so that a batch asked to
// skip those need not redo it: a regular file, not empty, and not older than
// the input (an input changed since is done again). Outputs are written to a
// temporary file and renamed into place, so one under its own name is whole.
bool OutputComplete(const TBatchItem& AItem);

// The threads each of AJobs children may use when the user named none: its
// share of ACpus, at least 1 and at most the default's bound (8).
int ChildThreadShare(int ACpus, int AJobs);

// Converts one item inside the child process and returns what to report on
// success; an exception means the item was refused, its text the reason.
using TConvertItem = std::function<TConverted(const TBatchItem&)>;
// Told of every item as it ends: its index in the list and its outcome.
using TBatchDone = std::function<void(std::size_t, const TBatchOutcome&)>;

// Runs AConvert for every item of AItems, each in a child process of its own,
// at most AOptions.Jobs at once. A child that crashes, ends in another way
// than returning or raising, or runs past the time limit is refused with a
// message saying so; the temporary files such a child reported and did not
// end are removed, and no other file.
// Returns the outcomes in the order of AItems.
std::vector<TBatchOutcome> RunBatch(const std::vector<TBatchItem>& AItems, const TBatchOptions& AOptions,
                                    const TConvertItem& AConvert, const TBatchDone& ADone = {});

}  // namespace app::batch