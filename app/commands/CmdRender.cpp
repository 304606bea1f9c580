// nestio render: one SVG drawing per sheet layout of a document, and with
// --parts one per origin part.

#include <filesystem>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/DrawCommand.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Documents.h"
#include "app/drawing/DrawingNames.h"
#include "app/drawing/PartDrawing.h"
#include "app/drawing/SheetDrawing.h"
#include "app/drawing/SvgDrawing.h"

namespace app::inline commands {

namespace {

void Write(TWrittenFiles& AWritten, const std::filesystem::path& AFile, const std::string& ASvg, const char* AKind,
           int AIndex) {
  WriteSvgFile(AFile.string(), ASvg);
  AWritten.Add(AFile.string(), AKind, AIndex);
}

}  // namespace

void AddRenderCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("render", "Draw every sheet layout of a document as SVG");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  auto outDir = std::make_shared<std::string>(".");
  auto parts = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "Document to open (\"-\": standard input, with --format)")->required();
  auto inputFormat = std::make_shared<std::string>();
  AddInputFormatOption(*cmd, *inputFormat);
  cmd->add_option("-o,--output", *outDir, "Folder for the drawings (made when missing; default: .)")->type_name("DIR");
  cmd->add_flag("--parts", *parts, "Also draw every origin part on its own");
  auto order = std::make_shared<bool>(false);
  cmd->add_flag("--order", *order, "Draw the cutting order over every sheet: numbered arrows from pierce to pierce");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "Print what was written, with figures, as one JSON object (schema in docs/cli.md)");
  cmd->callback([&AContext, file, inputFormat, outDir, parts, json, order] {
    AContext.EnsurePlugin();
    const TInputDocument input(*file, *inputFormat);
    const TOpenedDocument opened = OpenToDraw(input, *outDir);
    const std::string stem = DrawingStem(input);
    AContext.Warn(opened.Warnings);
    const host::TCADNestDocument& doc = *opened.Document;
    const std::filesystem::path dir(*outDir);
    TWrittenFiles written(*json, doc);

    const host::TGksNestResults& results = doc.NestResults();
    const TSheetDrawings sheets(doc);
    for (int i = 0; i < results.GetCount(); ++i)
      Write(written, dir / drawing::SheetFileName(stem, i, "svg"), SheetSvg(doc, *results.GetResult(i), i, sheets, *order),
            "sheet", i);
    if (*parts) {
      const host::TGksNestParts& table = doc.NestParts();
      for (int i = 0; i < table.GetCount(); ++i) {
        const host::TGksNestPart& part = *table.GetPart(i);
        Write(written, dir / drawing::PartFileName(stem, i, part.GetName(), "svg"), PartSvg(doc, part, i), "part", i);
      }
    }
    if (results.Empty() && !*parts) PrintError(*file + " holds no sheet layout to draw");
    written.Finish(input, AContext.Warnings);
  });
}

}  // namespace app::commands