#pragma once
// Freeing parsed XML without recursion. pugixml frees a removed node by
// recursing once per level below it, so removing a section that untrusted
// input nested a million deep would exhaust the stack; these walk the
// subtree with a loop instead. (Destroying a whole xml_document frees its
// pages without walking the tree and needs none of this.)

#include <pugixml.hpp>

#include "nesthost/Api.h"

namespace host::inline text {

// Removes AChild, a child of AParent, and everything below it. Nodes are
// freed leaves first, so pugixml never recurses.
NESTHOST_API void RemoveXmlChild(pugi::xml_node AParent, pugi::xml_node AChild);

}  // namespace host::text