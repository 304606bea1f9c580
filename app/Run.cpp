#include "app/Run.h"

#include <exception>

#include <fmt/core.h>

#include "app/Commands.h"
#include "host/ModuleVersion.h"

namespace app {

namespace {

void PrintVersion(TContext& AContext) {
  fmt::print("nestio {}\n", NESTIO_VERSION);
  try {
    const std::string path = AContext.ResolvedPluginPath();
    const host::TModuleVersion v = host::ReadModuleVersion(path);
    fmt::print("plug-in {} {} ({}): {}\n", v.Name, v.Version, path, v.Description);
  } catch (const std::exception& e) {
    fmt::print("plug-in: {}\n", e.what());
  }
}

}  // namespace

int Run(int argc, char** argv) {
  TContext context;
  CLI::App cli{"nestio: open, inspect, convert, verify and draw nesting documents"};
  cli.require_subcommand(0, 1);
  cli.add_option("--plugin", context.PluginPath, "The plug-in module to load (default: $NESTIO_PLUGIN, "
                                                 "then nestio.so beside the program)");
  bool version = false;
  cli.add_flag("--version", version, "Print the program's and the plug-in's versions");
  AddFormatsCommand(cli, context);
  AddInfoCommand(cli, context);
  AddRenderCommand(cli, context);
  AddExportCommand(cli, context);
  AddReportCommand(cli, context);
  AddConvertCommand(cli, context);
  AddVerifyCommand(cli, context);
  AddKeygenCommand(cli, context);
  AddNestCommand(cli, context);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? ExitOk : ExitUsage;
  } catch (const std::exception& e) {
    fmt::print(stderr, "nestio: {}\n", e.what());
    return ExitRefused;
  }
  if (version) {
    PrintVersion(context);
    return ExitOk;
  }
  if (cli.get_subcommands().empty()) {
    fmt::print(stderr, "{}", cli.help());
    return ExitUsage;
  }
  return context.ExitCode;
}

}  // namespace app
