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

// Writes the drawing; shapes it had to leave out are a warning.
void Write(TContext& AContext, TWrittenFiles& AWritten, const std::filesystem::path& AFile,
           const drawing::TDxfDrawing& ADrawing, const char* AKind, int AIndex) {
  drawing::WriteDxfFile(AFile.string(), ADrawing.Text);
  AWritten.Add(AFile.string(), AKind, AIndex);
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
    for (int i = 0; i < results.GetCount(); ++i)
      Write(AContext, written, dir / drawing::SheetFileName(stem, i, *format), drawing::SheetDxf(doc, *results.GetResult(i)),
            "sheet", i);
    if (*parts) {
      const host::TGksNestParts& table = doc.NestParts();
      for (int i = 0; i < table.GetCount(); ++i) {
        const host::TGksNestPart& part = *table.GetPart(i);
        Write(AContext, written, dir / drawing::PartFileName(stem, i, part.GetName(), *format),
              drawing::PartDxf(doc, part), "part", i);
      }
    }
    if (results.Empty() && !*parts) PrintError(*file + " holds no sheet layout to export");
    written.Finish(input, AContext.Warnings);
  });
}

}  // namespace app::commands