#include "app/Commands.h"

#include "app/Plugin.h"

namespace app {

std::string TContext::ResolvedPluginPath() const { return FindPlugin(PluginPath); }

void TContext::EnsurePlugin() {
  if (!Plugin) Plugin = std::make_unique<host::TPluginModule>(ResolvedPluginPath());
}

}  // namespace app
