#pragma once
// Finding the plug-in module the application loads.

#include <string>

namespace app::inline commands {

// The module to load: AExplicit when given, else $NESTIO_PLUGIN, else
// nestio.so beside the executable, else the installed plug-in folder.
std::string FindPlugin(const std::string& AExplicit);

}  // namespace app::commands