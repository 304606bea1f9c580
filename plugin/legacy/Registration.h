#pragma once
// Room plugin/legacy (the module uLegacyFile): the legacy nest session
// reader and its string utilities. It uses the host only.
//
// Start-up of the uLegacyFile module: its rows of the format registration table.

namespace plugin::legacy {

// Makes this module's registrations with the host's registries. Called once,
// from the plug-in's start-up, in the order of the module list.
void Initialize();

}  // namespace plugin::legacy
