#pragma once
// Part templates drawn in DXF: a ".dxf" file in the template folder gives the
// part's geometry, in millimetres, with its open pieces joined into contours
// (docs/dxf.md).

#include <filesystem>
#include <string>

#include "host/shapes/Shapes.h"

namespace host::inline jobs {

// Reads the DXF drawing AFile (template AName) and appends its geometry to
// AShapes. Each entity that cannot be made is shown as a warning through
// AppSys().ShowMsg (kind TMsgKind::Warning), naming the template; at most MaxDxfWarnings of them, then
// one that counts the rest. A file that cannot be read, is larger than
// MaxDxfBytes or is no DXF drawing raises EZrApp "Job template "NAME" cannot
// be read: REASON".
void LoadDxfTemplate(const std::filesystem::path& AFile, const std::string& AName, TGksShapes& AShapes);

// The most warnings one template shows.
inline constexpr std::size_t MaxDxfWarnings = 100;

}  // namespace host::jobs
