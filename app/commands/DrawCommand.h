#pragma once
// What the commands that draw a document (render, export) share: the
// document opened as a host opens it, and the folder the drawings go to.

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "host/core/AtomicFile.h"
#include "host/core/Parallel.h"
#include "host/model/Figures.h"

namespace app::inline commands {

// Opens AFile through the registries (the messages the reader showed are the
// result's warnings) and makes the folder ADir when it is missing. Reader errors pass out, and a document that holds
// no nest data is refused before anything is made.
TOpenedDocument OpenToDraw(const TInputDocument& AInput, const std::string& ADir);
// The name the drawings of AInput are named after: the file's, or for
// standard input "stdin.EXT".
std::string DrawingStem(const TInputDocument& AInput);

// The files a command writes, told once they are all in place: a line each
// on stdout, or with --json one object (TFileOutcome "written", each output
// with its path, kind, index, size and figures). The files given to Write
// are replaced together when the command finishes (host::TAtomicFileSet),
// so their contents are synced once, not file by file.
class TWrittenFiles {
 public:
  TWrittenFiles(bool AJson, const host::TCADNestDocument& ADocument, const host::TFigureSettings& ASettings = {});
  // Writes AData to APath when the command finishes. AKind "sheet" (AIndex
  // the sheet layout), "part" (the origin part) or "report".
  void Write(const std::string& APath, const std::string& AData, const std::string& AKind, int AIndex = -1);
  // A file the command wrote itself.
  void Add(const std::string& APath, const std::string& AKind, int AIndex = -1);
  // Puts the files given to Write in place, then tells what was written;
  // with --json the outcome about AInput: what was written, the document's
  // totals, and AWarnings.
  void Finish(const TInputDocument& AInput, const std::vector<std::string>& AWarnings);

 private:
  struct TOutput {
    std::string Path, Kind;
    int Index;
  };
  bool FJson;
  host::TDocumentFigures FFigures;
  host::TAtomicFileSet FFiles;
  std::vector<TOutput> FOutputs;
};

// A table's count as the size of a loop over it, and an index of it back.
inline std::size_t Count(int ACount) { return static_cast<std::size_t>(std::max(ACount, 0)); }
inline int Index(std::size_t AIndex) { return static_cast<int>(AIndex); }

// Makes ACount drawings with ADraw(i) side by side on the worker threads, a
// batch at a time, and hands each to AUse(i, drawing) on the calling thread
// in index order. ADraw must only read what it shares with other drawings.
template <class TDrawing, class TDraw, class TUse>
void DrawInOrder(std::size_t ACount, TDraw ADraw, TUse AUse) {
  // enough to keep the threads busy; few drawings held at once
  const std::size_t batch = 4 * static_cast<std::size_t>(host::WorkerThreads());
  std::vector<TDrawing> drawn;
  for (std::size_t first = 0; first < ACount; first += batch) {
    const std::size_t count = std::min(batch, ACount - first);
    drawn.assign(count, TDrawing{});
    host::ParallelFor(count, host::WorkerThreads(), [&](std::size_t i) { drawn[i] = ADraw(first + i); });
    for (std::size_t i = 0; i < count; ++i) AUse(first + i, drawn[i]);
  }
}

}  // namespace app::commands