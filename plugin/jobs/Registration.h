#pragma once
// Room plugin/jobs (the module uNestJob): the job ticket reader. It uses the
// host only; part geometry comes from the host's template service.
//
// Start-up of the uNestJob module: its rows of the format registration table.

namespace plugin::jobs {

// Makes this module's registrations with the host's registries. Called once,
// from the plug-in's start-up, in the order of the module list.
void Initialize();

}  // namespace plugin::jobs
