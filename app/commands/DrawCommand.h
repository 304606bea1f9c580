#pragma once
// What the commands that draw a document (render, export) share: the
// document opened as a host opens it, and the folder the drawings go to.

#include <string>
#include <vector>

#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "host/model/Figures.h"

namespace app::inline commands {

// Opens AFile through the registries (the messages the reader showed are the
// result's warnings) and makes the folder ADir when it is missing. Reader errors pass out, and a document that holds
// no nest data is refused before anything is made.
TOpenedDocument OpenToDraw(const TInputDocument& AInput, const std::string& ADir);
// The name the drawings of AInput are named after: the file's, or for
// standard input "stdin.EXT".
std::string DrawingStem(const TInputDocument& AInput);

// The files a command wrote, told as they are written: a line each on
// stdout, or with --json one object at the end (TFileOutcome "written",
// each output with its path, kind, index, size and figures).
class TWrittenFiles {
 public:
  TWrittenFiles(bool AJson, const host::TCADNestDocument& ADocument, const host::TFigureSettings& ASettings = {});
  // AKind "sheet" (AIndex the sheet layout), "part" (the origin part) or "report".
  void Add(const std::string& APath, const std::string& AKind, int AIndex = -1);
  // With --json prints the outcome about AInput: what was written, the
  // document's totals, and AWarnings.
  void Finish(const TInputDocument& AInput, const std::vector<std::string>& AWarnings) const;

 private:
  bool FJson;
  host::TDocumentFigures FFigures;
  TJson FOutputs = TJson::array();
};

}  // namespace app::commands