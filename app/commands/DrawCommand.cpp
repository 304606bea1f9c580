#include "app/commands/DrawCommand.h"

#include <filesystem>

#include <fmt/core.h>

#include "app/documents/Console.h"
#include "app/views/FiguresJson.h"
#include "app/views/Outcome.h"

namespace app::inline commands {

TOpenedDocument OpenToDraw(const TInputDocument& AInput, const std::string& ADir) {
  TOpenedDocument opened = OpenNamedDocument(AInput);
  RequireNestData(*opened.Document, AInput.Name());
  std::filesystem::create_directories(ADir);
  return opened;
}

std::string DrawingStem(const TInputDocument& AInput) {
  return AInput.Name() == "-" ? std::filesystem::path(AInput.Path()).filename().string() : AInput.Name();
}

TWrittenFiles::TWrittenFiles(bool AJson, const host::TCADNestDocument& ADocument, const host::TFigureSettings& ASettings)
    : FJson(AJson), FFigures(FJson ? host::DocumentFigures(ADocument, ASettings) : host::TDocumentFigures{}) {}

void TWrittenFiles::Write(const std::string& APath, const std::string& AData, const std::string& AKind, int AIndex) {
  FFiles.Add(APath, AData.data(), AData.size());
  FOutputs.push_back({APath, AKind, AIndex});
}

void TWrittenFiles::Add(const std::string& APath, const std::string& AKind, int AIndex) {
  FOutputs.push_back({APath, AKind, AIndex});
}

void TWrittenFiles::Finish(const TInputDocument& AInput, const std::vector<std::string>& AWarnings) {
  FFiles.Commit();
  if (!FJson) {
    for (const TOutput& o : FOutputs) fmt::print("{}\n", OneLine(o.Path));
    return;
  }
  TJson outputs = TJson::array();
  for (const TOutput& o : FOutputs) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(o.Path, ec);
    TJson output{{"path", o.Path}, {"kind", o.Kind}};
    if (o.Index >= 0) output["index"] = o.Index;
    output["bytes"] = ec ? 0 : bytes;
    const auto at = static_cast<std::size_t>(o.Index);
    if (o.Kind == "sheet" && at < FFigures.Sheets.size()) output["figures"] = SheetFiguresJson(FFigures.Sheets[at]);
    if (o.Kind == "part" && at < FFigures.Parts.size()) output["figures"] = PartFiguresJson(FFigures.Parts[at]);
    outputs.push_back(std::move(output));
  }
  const std::string message = fmt::format("{} file{} written", outputs.size(), outputs.size() == 1 ? "" : "s");
  PrintOutcomeJson({AInput.Name(), "written", message, AWarnings, {{"outputs", outputs}, {"figures", TotalsJson(FFigures)}}});
}

}  // namespace app::commands