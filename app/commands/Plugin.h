#pragma once
// Finding the plug-in module the application loads.

#include <memory>
#include <string>

#include "host/core/PluginModule.h"

namespace app::inline commands {

// The module to load: AExplicit when given, else $NESTIO_PLUGIN, else
// nestio.so beside the executable, else the installed plug-in folder.
std::string FindPlugin(const std::string& AExplicit);

// Loads the nestio plug-in APath. A library that carries no nestio version
// record is refused before it is loaded (its start-up never runs), and one
// that registers no reader and no writer after loading: both raise
// EFileError "Cannot load plug-in "P": not a nestio plug-in (...)".
std::unique_ptr<host::TPluginModule> LoadPlugin(const std::string& APath);

}  // namespace app::commands