// nestio export: every sheet layout of a document as a DXF drawing for the
// cutting software, and with --parts every origin part on its own.

#include <filesystem>
#include <memory>
#include <string>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/DrawCommand.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Documents.h"
#include "app/drawing/DrawingNames.h"
#include "app/drawing/DxfWriter.h"
#include "app/drawing/SheetDxf.h"

namespace app::inline commands {

namespace {

// Writes the drawing when the command finishes; shapes it had to leave out are a warning.
void Write(TContext& AContext, TWrittenFiles& AWritten, const std::filesystem::path& AFile,
           const drawing::TDxfDrawing& ADrawing, const char* AKind, int AIndex) {
  AWritten.Write(AFile.string(), ADrawing.Text, AKind, AIndex);
  if (ADrawing.Skipped > 0)
    AContext.Warn({fmt::format("{}: {} shape{} with coordinates that are not numbers left out", AFile.string(),
                               ADrawing.Skipped, ADrawing.Skipped == 1 ? "" : "s")});
}

}  // namespace

void AddExportCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("export", "Write every sheet layout of a document as DXF for cutting");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  auto outDir = std::make_shared<std::string>(".");
  auto format = std::make_shared<std::string>("dxf");
  auto parts = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "Document to open (\"-\": standard input, with --input-format)")->required();
  auto inputFormat = std::make_shared<std::string>();
  AddInputFormatOption(*cmd, *inputFormat, false);
  cmd->add_option("-o,--output", *outDir, "Folder for the drawings (made when missing; default: .)")->type_name("DIR");
  cmd->add_option("--format", *format, "Drawing format (dxf, the default and only one)")
      ->check(CLI::IsMember({"dxf"}));
  cmd->add_flag("--parts", *parts, "Also write every origin part on its own");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print what was written, with figures, as one JSON object (schema in docs/cli.md)");
  cmd->callback([&AContext, file, inputFormat, outDir, format, parts, json] {
    AContext.EnsurePlugin();
    const TInputDocument input(*file, *inputFormat);
    const TOpenedDocument opened = OpenToDraw(input, *outDir);
    const std::string stem = DrawingStem(input);
    AContext.Warn(opened.Warnings);
    const host::TCADNestDocument& doc = *opened.Document;
    const std::filesystem::path dir(*outDir);
    TWrittenFiles written(*json, doc);

    const host::TGksNestResults& results = doc.NestResults();
    DrawInOrder<drawing::TDxfDrawing>(
        Count(results.GetCount()), [&](std::size_t i) { return drawing::SheetDxf(doc, *results.GetResult(Index(i))); },
        [&](std::size_t i, const drawing::TDxfDrawing& ADrawing) {
          Write(AContext, written, dir / drawing::SheetFileName(stem, Index(i), *format), ADrawing, "sheet", Index(i));
        });
    if (*parts) {
      const host::TGksNestParts& table = doc.NestParts();
      DrawInOrder<drawing::TDxfDrawing>(
          Count(table.GetCount()), [&](std::size_t i) { return drawing::PartDxf(doc, *table.GetPart(Index(i))); },
          [&](std::size_t i, const drawing::TDxfDrawing& ADrawing) {
            const std::string name = table.GetPart(Index(i))->GetName();
            Write(AContext, written, dir / drawing::PartFileName(stem, Index(i), name, *format), ADrawing, "part",
                  Index(i));
          });
    }
    if (results.Empty() && !*parts) PrintError(*file + " holds no sheet layout to export");
    written.Finish(input, AContext.Warnings);
  });
}

}  // namespace app::commands