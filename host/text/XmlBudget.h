#pragma once
// What parsing a text into an XML tree (pugixml, as the readers parse) will
// take, charged to the open model budget before the parse, so that a text
// of tiny elements is refused before its tree fills the memory.

#include <cstdint>
#include <string_view>

#include "nesthost/Api.h"

namespace host::inline text {

// The bytes the tree of AText will take, about: one node per element and per
// text between elements, one attribute record per "=" inside a tag, and the
// text itself (the tree refers into it or into its copy). Counted in one pass
// that follows only the tag marks, so it is a close estimate, never a parse.
NESTHOST_API std::uint64_t XmlTreeBytes(std::string_view AText);

// Charges XmlTreeBytes(AText) to the open budget (host/core/ModelBudget.h).
NESTHOST_API void ChargeXmlTree(std::string_view AText);

}  // namespace host::text
