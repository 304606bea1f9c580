#include "app/commands/Run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/documents/Console.h"
#include "host/core/ModuleVersion.h"

namespace app::inline commands {

namespace {

// The program's version, then the plug-in's; a plug-in that cannot be read
// is an error (exit 1), reported on stderr.
int PrintVersion(TContext& AContext) {
  fmt::print("nestio {}\n", NESTIO_VERSION);
  try {
    const std::string path = AContext.ResolvedPluginPath();
    const host::TModuleVersion v = host::ReadModuleVersion(path);
    fmt::print("plug-in {} {} ({}): {}\n", v.Name, v.Version, path, v.Description);
  } catch (const std::exception& e) {
    PrintError(std::string("plug-in: ") + e.what());
    return ExitRefused;
  }
  return ExitOk;
}

// What the command printed must have reached stdout: output lost on a full
// disk or a closed pipe fails the command.
int Finish(int AExitCode) {
  if (FlushStdout()) return AExitCode;
  PrintError(std::string("cannot write the output: ") + std::strerror(errno));
  return ExitRefused;
}

// AShown tells that the parser printed what was asked for itself (--help).
int Parse(CLI::App& ACli, TContext& AContext, int argc, char** argv, bool& AShown) {
  try {
    ACli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = ACli.exit(e);
    AShown = code == 0;
    return code == 0 ? ExitOk : ExitUsage;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return ExitRefused;
  }
  return AContext.ExitCode;
}

}  // namespace

int Run(int argc, char** argv) {
  TContext context;
  CLI::App cli{"nestio: open, inspect, convert, verify and draw nesting documents"};
  cli.require_subcommand(0, 1);
  AddCommonOptions(cli, context);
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

  bool shown = false;
  const int code = Parse(cli, context, argc, argv, shown);
  if (shown) return Finish(ExitOk);
  if (code != ExitOk || !cli.get_subcommands().empty()) return Finish(context.Outcome(code));
  if (version) return Finish(PrintVersion(context));
  std::fputs(cli.help().c_str(), stderr);
  return ExitUsage;
}

}  // namespace app::commands