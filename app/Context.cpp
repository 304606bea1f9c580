#include "app/Commands.h"

#include "app/Plugin.h"
#include "app/Settings.h"

namespace app {

std::string TContext::ResolvedPluginPath() const { return FindPlugin(PluginPath); }

void TContext::EnsurePlugin() {
  if (!Plugin) Plugin = std::make_unique<host::TPluginModule>(ResolvedPluginPath());
  ApplyHostSettings(*this);
}

}  // namespace app
