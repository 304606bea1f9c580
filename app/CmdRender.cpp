// nestio render: one SVG drawing per sheet layout of a document, and with
// --parts one per origin part.

#include <cctype>
#include <filesystem>

#include <fmt/core.h>

#include "app/Commands.h"
#include "app/Documents.h"
#include "app/SheetSvg.h"
#include "app/Svg.h"
#include "app/SvgPart.h"
#include "host/App.h"

namespace app {

namespace {

// A name read from a document as a safe piece of a file name: letters,
// digits, '-' and '_' only, at most 40 of them.
std::string FileNamePiece(const std::string& AName) {
  std::string out;
  for (const char c : AName) {
    if (out.size() >= 40) break;
    const auto u = static_cast<unsigned char>(c);
    out += (std::isalnum(u) != 0 && u < 0x80) || c == '-' || c == '_' ? c : '_';
  }
  return out;
}

void Write(const std::filesystem::path& AFile, const std::string& ASvg) {
  WriteSvgFile(AFile.string(), ASvg);
  fmt::print("{}\n", AFile.string());
}

}  // namespace

void AddRenderCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("render", "Draw every sheet layout of a document as SVG");
  auto file = std::make_shared<std::string>();
  auto outDir = std::make_shared<std::string>(".");
  auto parts = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "Document to open")->required();
  cmd->add_option("-o,--output", *outDir, "Folder for the drawings (made when missing; default: .)");
  cmd->add_flag("--parts", *parts, "Also draw every origin part on its own");
  cmd->callback([&AContext, file, outDir, parts] {
    AContext.EnsurePlugin();
    host::AppSys().ClearMessages();
    host::AppSys().ClearParams();
    const TOpenedDocument opened = OpenDocument(*file);
    RequireNestData(*opened.Document, *file);
    // a reader may report problems by showing messages instead of refusing
    for (const host::TShownMessage& m : host::AppSys().Messages()) fmt::print(stderr, "nestio: {}\n", m.Text);
    const host::TCADNestDocument& doc = *opened.Document;
    const std::filesystem::path dir(*outDir);
    std::filesystem::create_directories(dir);
    const std::string stem = FileNamePiece(std::filesystem::path(*file).stem().string());

    const host::TGksNestResults& results = doc.NestResults();
    TSheetFigures figures(doc);
    for (int i = 0; i < results.GetCount(); ++i)
      Write(dir / fmt::format("{}-sheet-{}.svg", stem, i + 1), SheetSvg(doc, *results.GetResult(i), i, figures));
    if (*parts) {
      const host::TGksNestParts& table = doc.NestParts();
      for (int i = 0; i < table.GetCount(); ++i) {
        const host::TGksNestPart& part = *table.GetPart(i);
        const std::string name = FileNamePiece(part.GetName());
        Write(dir / fmt::format("{}-part-{}{}{}.svg", stem, i + 1, name.empty() ? "" : "-", name),
              PartSvg(doc, part, i));
      }
    }
    if (results.Empty() && !*parts) fmt::print(stderr, "nestio: {} holds no sheet layout to draw\n", *file);
  });
}

}  // namespace app
