// nestio info: open a document through the registries and print what it holds.

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/Settings.h"
#include "app/documents/Documents.h"
#include "app/views/DocumentJson.h"
#include "app/views/DocumentText.h"
#include "host/core/App.h"

namespace app::inline commands {

void AddInfoCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("info", "Open a document and print what it holds");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  auto empty = std::make_shared<bool>(false);
  auto allowEmpty = std::make_shared<bool>(false);
  auto options = std::make_shared<TJsonOptions>();
  auto format = std::make_shared<std::string>();
  AddInputFormatOption(*cmd, *format);
  auto* fileOpt = cmd->add_option("FILE", *file, "Document to open (\"-\": standard input, with --format)");
  cmd->add_flag("--empty", *empty, "Describe a new, empty nest document instead of a file")->excludes(fileOpt);
  cmd->add_flag("--allow-empty", *allowEmpty,
                "Show a document that holds no nest data (its task, material, header and messages) "
                "instead of refusing it; that it holds none is then a warning");
  cmd->add_flag("--json", *json, "Print the stable JSON form (schema in docs/cli.md)");
  cmd->add_flag("--geometry", options->Geometry, "With --json: add every part's and plate's contours");
  AddDensityOption(*cmd, options->Figures);
  auto tableFile = std::make_shared<std::string>();
  AddCuttingTableOption(*cmd, *tableFile);
  cmd->callback([&AContext, file, json, empty, allowEmpty, options, format, tableFile] {
    const TCuttingTable table = CuttingTableOf(*tableFile);
    options->Cutting = &table;
    AContext.EnsurePlugin();
    host::AppSys().ClearMessages();
    host::AppSys().ClearParams();
    if (!*empty && file->empty()) throw CLI::RequiredError("FILE");
    std::unique_ptr<TInputDocument> input;
    if (!*empty) input = std::make_unique<TInputDocument>(*file, *format);
    TOpenedDocument opened =
        *empty ? TOpenedDocument{std::make_unique<host::TCADNestDocument>(), "(none)", nullptr, {}, {}, {}} : OpenNamedDocument(*input);
    const bool holdsNone = !*empty && !HoldsNestData(*opened.Document);
    if (holdsNone && !*allowEmpty) RequireNestData(*opened.Document, *file);
    AContext.Warn(opened.Warnings);
    if (holdsNone) AContext.Warn({*file + " holds no nest data"});
    if (*json) {
      std::fflush(stdout);
      TJsonWriter out(stdout);
      WriteInfoJson(out, *file, opened.ReaderClass, *opened.Document, *options);
      out.Flush();
      fmt::print("\n");
    } else {
      fmt::print("{}", SummaryText(*file, opened, host::AppSys().Messages(), host::AppSys().Params(), options->Figures,
                             table));
    }
  });
}

}  // namespace app::commands