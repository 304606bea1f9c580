#pragma once
// Blocks of a drawing that insert themselves, directly or through other
// blocks: expanded, they would never end, so no copy of them is made.

#include <set>
#include <string>

#include "host/jobs/DxfReader.h"

namespace host::inline jobs {

// The names of the blocks of AFile that lie on a cycle of inserts (a block
// that inserts itself, or blocks that insert each other).
std::set<std::string> BlocksInCycles(const TDxfFile& AFile);

}  // namespace host::jobs
