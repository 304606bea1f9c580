#pragma once
// A small nest document that holds one of everything a sheet layout and the
// attached infos can hold, built in memory.

#include <memory>

#include "host/model/Document.h"

namespace tests {

// Two parts (one with user data and a source base point), one plate with
// user data, a session info, a named main portion with a home reference, and
// two layouts: the first on the plate with parts placed alone (one mirrored,
// one without an origin part), a remnant, two shared-edge groups (one with a
// cutting path, one mirrored member) and relations with several stretches;
// the second without a plate or parts.
std::unique_ptr<host::TCADNestDocument> LayoutDocument();

}  // namespace tests
