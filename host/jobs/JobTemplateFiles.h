#pragma once
// Part templates kept as files: part documents inside the template folder
// (the TemplateDir setting), opened through the registered readers.

#include <filesystem>
#include <optional>
#include <string>

#include "host/shapes/Shapes.h"

namespace host::inline jobs {

// The file that template name AName stands for inside AFolder, or nothing
// when there is no such template. A name is a relative path with "/"
// between its parts; a name that could leave the folder in any way is no
// template: an absolute path, a ".." part, a backslash, a drive or UNC
// prefix (any ":"), a NUL, or a path whose links lead out of the folder.
// Nothing is found either when AFolder is empty or missing, or when the
// file is not a regular file.
std::optional<std::filesystem::path> ResolveTemplateFile(const std::string& AFolder, const std::string& AName);

// A ".dxf" file is read as a DXF part drawing (host/jobs/DxfTemplate.h).
// Any other file is opened through the reader registered for its extension into a fresh
// nest document and appends copies of the part's shapes to AShapes: those of
// its first nest part, or of its drawing when it has no nest part. Inserts of
// blocks are left out. Appends nothing when no reader is registered for the
// extension; a reader's error passes out as EZrApp naming the template.
void LoadTemplateFile(const std::filesystem::path& AFile, const std::string& AName, TGksShapes& AShapes);

}  // namespace host::jobs