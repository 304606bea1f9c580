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

void TWrittenFiles::Add(const std::string& APath, const std::string& AKind, int AIndex) {
  if (!FJson) {
    fmt::print("{}\n", OneLine(APath));
    return;
  }
  std::error_code ec;
  const auto bytes = std::filesystem::file_size(APath, ec);
  TJson output{{"path", APath}, {"kind", AKind}};
  if (AIndex >= 0) output["index"] = AIndex;
  output["bytes"] = ec ? 0 : bytes;
  const auto at = static_cast<std::size_t>(AIndex);
  if (AKind == "sheet" && at < FFigures.Sheets.size()) output["figures"] = SheetFiguresJson(FFigures.Sheets[at]);
  if (AKind == "part" && at < FFigures.Parts.size()) output["figures"] = PartFiguresJson(FFigures.Parts[at]);
  FOutputs.push_back(std::move(output));
}

void TWrittenFiles::Finish(const TInputDocument& AInput, const std::vector<std::string>& AWarnings) const {
  if (!FJson) return;
  const std::string message = fmt::format("{} file{} written", FOutputs.size(), FOutputs.size() == 1 ? "" : "s");
  PrintOutcomeJson({AInput.Name(), "written", message, AWarnings, {{"outputs", FOutputs}, {"figures", TotalsJson(FFigures)}}});
}

}  // namespace app::commands