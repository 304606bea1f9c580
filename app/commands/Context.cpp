#include "app/commands/Commands.h"

#include <fmt/core.h>

#include "app/commands/Plugin.h"
#include "app/commands/Settings.h"
#include "app/documents/Console.h"

namespace app::inline commands {

std::string TContext::ResolvedPluginPath() const { return FindPlugin(PluginPath); }

void AddDensityOption(CLI::App& ACommand, host::TFigureSettings& ASettings) {
  ACommand
      .add_option_function<double>(
          "--density", [&ASettings](double AValue) { ASettings.Density = AValue; },
          "Density of the material in kg/dm3, for weights (default: from the material's name)")
      ->check(CLI::PositiveNumber);
}

void TContext::EnsurePlugin() {
  if (!Plugin) Plugin = std::make_unique<host::TPluginModule>(ResolvedPluginPath());
  ApplyHostSettings(*this);
}

void TContext::Warn(const std::vector<std::string>& AWarnings) {
  for (const std::string& w : AWarnings) {
    PrintWarning(w);
    Warnings.push_back(w);
  }
}

int TContext::Outcome(int AExitCode) const {
  if (AExitCode != ExitOk || !Strict || Warnings.empty()) return AExitCode;
  PrintError(fmt::format("{} warning{} with --strict", Warnings.size(), Warnings.size() == 1 ? "" : "s"));
  return ExitRefused;
}

void AddCommonOptions(CLI::App& AApp, TContext& AContext) {
  AApp.add_option("--plugin", AContext.PluginPath, "The plug-in module to load (default: $NESTIO_PLUGIN, "
                                                   "then nestio.so beside the program)");
  AApp.add_flag("--strict", AContext.Strict, "Fail (exit 1) when anything gives a warning, as CI wants");
  AApp.add_option("--threads", AContext.Threads,
                  "Threads a document's load may use (default: one per core, at most 8; 1: one thread)")
      ->check(CLI::Range(1, 1024));
}

}  // namespace app::commands