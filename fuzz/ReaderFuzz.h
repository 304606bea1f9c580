#pragma once
// Drives one registered reader from memory, as the host does for an open:
// the plug-in's modules are started once (the same calls the module's
// initialiser makes), the reader class is looked up by extension in the
// host's registry and loads the bytes into a fresh nest document.
//
// A host::Exception is the reader's clear refusal and ends the input quietly;
// any other exception escapes to libFuzzer and counts as a finding, and so
// does every sanitizer report, hang and runaway allocation.

#include <cstddef>
#include <cstdint>

#include "host/model/Document.h"

namespace nestio_fuzz {

// Starts the plug-in's modules, once per process.
void StartModulesOnce();

// Loads the bytes through the reader registered for AExtension (".nsd").
// Does nothing while no reader is registered for it.
void LoadThroughRegistry(const char* AExtension, const std::uint8_t* AData, std::size_t ASize);

// As LoadThroughRegistry, into ADocument; false when no reader is
// registered for AExtension or the reader refused the bytes.
bool LoadInto(const char* AExtension, const std::uint8_t* AData, std::size_t ASize, host::TCADNestDocument& ADocument);

// Reads the bytes as a package container on one thread and on four, and
// aborts when the two differ (entries, or the words of the refusal): the
// reading of entries in pieces must never change what is read.
void CompareContainerReads(const std::uint8_t* AData, std::size_t ASize);

// What a load leaves with the application object must not pile up across inputs.
void ClearLoadTraces();

// Offers a template folder, once per process, that holds the folder
// ATemplates (the examples' part templates) and, as "self.qxjob", the input
// being read when it names that file: a ticket can then name the examples, itself, or a ticket
// naming it as the template of its parts.
void OfferTemplateFolder(const char* ATemplates, const std::uint8_t* AData, std::size_t ASize);

}  // namespace nestio_fuzz
