#pragma once
// Room plugin/packages (the module uNestFile): the five package readers and
// writers, the package signer and the certificate package. It uses the host,
// plugin/cryptst and plugin/resources, and no other format module.
//
// Start-up of the uNestFile module: its rows of the format registration table.

namespace plugin::packages {

// Makes this module's registrations with the host's registries. Called once,
// from the plug-in's start-up, in the order of the module list.
void Initialize();

}  // namespace plugin::packages
