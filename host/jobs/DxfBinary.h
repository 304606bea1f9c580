#pragma once
// The groups of a binary DXF file: the same codes and values as the ASCII
// form, each value stored by the type its code has (strings ending in a zero
// byte, little-endian integers and doubles, length-prefixed binary chunks),
// turned into the text the ASCII form would give.

#include <string_view>
#include <vector>

#include "host/jobs/DxfReader.h"

namespace host::inline jobs {

// True when AData starts as a binary DXF file does.
bool IsBinaryDxf(std::string_view AData);

// The groups of the binary DXF file AData, each with its number (from 1) as
// its line, up to the group (0, "EOF"). Group codes take two bytes, or one
// (255 and two more for the extended codes) in files of release 12 and
// before. Raises EReadError, naming the byte, for a file that ends inside a
// group, and for more than MaxDxfGroups groups.
std::vector<TDxfLineGroup> BinaryDxfGroups(std::string_view AData);

}  // namespace host::jobs
