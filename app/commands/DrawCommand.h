#pragma once
// What the commands that draw a document (render, export) share: the
// document opened as a host opens it, and the folder the drawings go to.

#include <string>

#include "app/documents/Documents.h"

namespace app::inline commands {

// Opens AFile through the registries (the messages the reader showed are the
// result's warnings) and makes the folder ADir when it is missing. Reader errors pass out, and a document that holds
// no nest data is refused before anything is made.
TOpenedDocument OpenToDraw(const std::string& AFile, const std::string& ADir);

}  // namespace app::commands