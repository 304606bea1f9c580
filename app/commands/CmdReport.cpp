// nestio report: one self-contained HTML page about a document, with the
// drawing of every sheet layout.

#include <cstdint>
#include <vector>

#include <fmt/core.h>

#include "app/commands/Commands.h"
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
  cmd->add_option("FILE", *file, "Document to open")->required();
  cmd->add_option("-o,--output", *output, "The HTML file to write (default: report.html)");
  auto settings = std::make_shared<host::TFigureSettings>();
  AddDensityOption(*cmd, *settings);
  cmd->callback([&AContext, file, output, settings] {
    AContext.EnsurePlugin();
    const TOpenedDocument opened = OpenNamedDocument(*file);
    RequireNestData(*opened.Document, *file);
    AContext.Warn(opened.Warnings);
    const std::string html = ReportHtml(*file, opened, host::AppSys().Messages(), host::AppSys().Params(), *settings);
    host::WriteFileAtomically(*output, std::vector<std::uint8_t>(html.begin(), html.end()));
    fmt::print("{}\n", OneLine(*output));
  });
}

}  // namespace app::commands