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
    DrawInOrder<std::string>(
        Count(results.GetCount()),
        [&](std::size_t i) { return SheetSvg(doc, *results.GetResult(Index(i)), Index(i), sheets, *order); },
        [&](std::size_t i, const std::string& ASvg) {
          written.Write((dir / drawing::SheetFileName(stem, Index(i), "svg")).string(), ASvg, "sheet", Index(i));
        });
    if (*parts) {
      const host::TGksNestParts& table = doc.NestParts();
      DrawInOrder<std::string>(
          Count(table.GetCount()), [&](std::size_t i) { return PartSvg(doc, *table.GetPart(Index(i)), Index(i)); },
          [&](std::size_t i, const std::string& ASvg) {
            const std::string name = table.GetPart(Index(i))->GetName();
            written.Write((dir / drawing::PartFileName(stem, Index(i), name, "svg")).string(), ASvg, "part", Index(i));
          });
    }
    if (results.Empty() && !*parts) PrintError(*file + " holds no sheet layout to draw");
    written.Finish(input, AContext.Warnings);
  });
}

}  // namespace app::commands