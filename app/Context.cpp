#include "app/Commands.h"

#include "app/Plugin.h"
#include "app/Settings.h"

namespace app {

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

}  // namespace app
