#include "app/commands/Run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>

#include <fmt/core.h>

#include "app/commands/Commands.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Completion.h"
#include "app/commands/Help.h"
#include "app/commands/Manual.h"
#include "app/documents/Console.h"
#include "app/documents/StandardStreams.h"
#include "host/core/IO.h"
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

// What the build installs beside the program, written from the parser the
// help prints from: the manual pages (into a folder) or a shell's completion
// (on stdout, with the document kinds of the plug-in's registries).
struct TGenerated {
  std::string ManualFolder;  // --help-man DIR
  std::string Shell;         // --help-completion bash|zsh
};

void AddGeneratorOptions(CLI::App& ACli, TGenerated& AGenerated) {
  ACli.add_option("--help-man", AGenerated.ManualFolder)->group("");
  ACli.add_option("--help-completion", AGenerated.Shell)->check(CLI::IsMember({"bash", "zsh"}))->group("");
}

int Generate(const CLI::App& ACli, TContext& AContext, const TGenerated& AGenerated) {
  const TCommandTable table = DescribeCommands(ACli);
  if (!AGenerated.ManualFolder.empty()) {
    WriteManualPages(table, NESTIO_VERSION, AGenerated.ManualFolder);
    return ExitOk;
  }
  AContext.EnsurePlugin();
  std::vector<std::string> extensions;
  for (const auto& e : host::CADReaders().Entries()) extensions.push_back(e.Extension);
  for (const auto& e : host::CADWriters().Entries()) extensions.push_back(e.Extension);
  fmt::print("{}", AGenerated.Shell == "bash" ? BashCompletion(table, extensions) : ZshCompletion(table, extensions));
  return ExitOk;
}

// What the command printed must have reached stdout: output lost on a full
// disk or a closed pipe fails the command.
int Finish(int AExitCode) {
  if (FlushStdout()) return AExitCode;
  PrintError(std::string("cannot write the output: ") + std::strerror(errno));
  return ExitRefused;
}

// The first argument that is neither an option of the program nor the value
// of one: the command the user asked for (none when there is none).
std::optional<std::string> NamedCommand(const CLI::App& ACli, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") return i + 1 < argc ? std::optional<std::string>(argv[i + 1]) : std::nullopt;
    if (arg.size() < 2 || arg[0] != '-') return std::string(arg);
    if (arg.find('=') != std::string_view::npos) continue;
    const CLI::Option* option = ACli.get_option_no_throw(std::string(arg));
    if (option && option->get_expected_min() > 0) ++i;  // its value follows
  }
  return std::nullopt;
}

// AShown tells that the parser printed what was asked for itself (--help).
int Parse(CLI::App& ACli, TContext& AContext, int argc, char** argv, bool& AShown) {
  try {
    ACli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      AShown = true;
      ACli.exit(e);
      return ExitOk;
    }
    const std::vector<CLI::App*> used = ACli.get_subcommands();
    const std::string command = used.empty() ? std::string() : used.front()->get_name() + " ";
    PrintError(fmt::format("{} (see \"nestio {}--help\")", e.what(), command));
    return ExitUsage;
  } catch (const EStreamUsage& e) {
    PrintError(e.what());
    return ExitUsage;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return ExitRefused;
  }
  return AContext.ExitCode;
}

}  // namespace

int Run(int argc, char** argv) {
  TContext context;
  CLI::App cli{"nestio: open, inspect, convert, verify and draw nesting documents", "nestio"};
  cli.fallthrough();  // the program's options also after the command, as a user types them
  cli.require_subcommand(0, 1);
  AddCommonOptions(cli, context);
  bool version = false;
  cli.add_flag("-V,--version", version, "Print the program's and the plug-in's versions");
  TGenerated generated;
  AddGeneratorOptions(cli, generated);
  AddFormatsCommand(cli, context);
  AddInfoCommand(cli, context);
  AddRenderCommand(cli, context);
  AddExportCommand(cli, context);
  AddReportCommand(cli, context);
  AddConvertCommand(cli, context);
  AddVerifyCommand(cli, context);
  AddKeygenCommand(cli, context);
  AddNestCommand(cli, context);
  AddHelpCommand(cli, context);

  if (const auto named = NamedCommand(cli, argc, argv); named && !FindCommand(cli, *named))
  {
    PrintError(UnknownCommandText(cli, *named));
    return ExitUsage;
  }
  bool shown = false;
  const int code = Parse(cli, context, argc, argv, shown);
  if (shown) return Finish(ExitOk);
  if (code != ExitOk || !cli.get_subcommands().empty()) return Finish(context.Outcome(code));
  if (version) return Finish(PrintVersion(context));
  if (!generated.ManualFolder.empty() || !generated.Shell.empty()) {
    try {
      return Finish(Generate(cli, context, generated));
    } catch (const std::exception& e) {
      PrintError(e.what());
      return ExitRefused;
    }
  }
  std::fputs(cli.help().c_str(), stderr);
  return ExitUsage;
}

}  // namespace app::commands
