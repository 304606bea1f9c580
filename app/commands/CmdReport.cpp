// nestio report: one self-contained HTML page about a document, with the
// drawing of every sheet layout.

#include <cstdint>
#include <vector>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/DrawCommand.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"
#include "app/documents/Documents.h"
#include "app/report/Report.h"
#include "host/core/App.h"
#include "host/core/AtomicFile.h"

namespace app::inline commands {

void AddReportCommand(CLI::App& AApp, TContext& AContext) {
  auto* cmd = AApp.add_subcommand("report", "Write an HTML report of a document with the drawing of every sheet");
  AddCodePageOption(*cmd, AContext);
  auto file = std::make_shared<std::string>();
  auto output = std::make_shared<std::string>("report.html");
  auto format = std::make_shared<std::string>();
  auto json = std::make_shared<bool>(false);
  cmd->add_option("FILE", *file, "Document to open (\"-\": standard input, with --format)")->required();
  AddInputFormatOption(*cmd, *format);
  cmd->add_option("-o,--output", *output, "The HTML file to write (default: report.html; \"-\": standard output)");
  cmd->add_flag("--json", *json, "Print what was written, with figures, as one JSON object (schema in docs/cli.md)");
  auto settings = std::make_shared<host::TFigureSettings>();
  AddDensityOption(*cmd, *settings);
  auto tableFile = std::make_shared<std::string>();
  AddCuttingTableOption(*cmd, *tableFile);
  cmd->callback([&AContext, file, output, format, json, settings, tableFile] {
    if (*json && *output == "-") throw CLI::ValidationError("--json", "cannot share standard output with the report");
    const TCuttingTable table = CuttingTableOf(*tableFile);
    AContext.EnsurePlugin();
    const TInputDocument input(*file, *format);
    const TOpenedDocument opened = OpenNamedDocument(input);
    RequireNestData(*opened.Document, input.Name());
    AContext.Warn(opened.Warnings);
    const std::string html =
        ReportHtml(input.Name(), opened, host::AppSys().Messages(), host::AppSys().Params(), *settings, table);
    const TOutputDocument out(*output, ".html");
    host::WriteFileAtomically(out.Path(), std::vector<std::uint8_t>(html.begin(), html.end()));
    if (out.IsStandardOutput()) {
      out.Deliver();
      return;
    }
    TWrittenFiles written(*json, *opened.Document, *settings);
    written.Add(out.Path(), "report");
    written.Finish(input, AContext.Warnings);
  });
}

}  // namespace app::commands
