#pragma once
// The entity references of an XML text resolved before pugixml reads it:
// pugixml knows only the five predefined entities and character references,
// and leaves any other reference as its literal text, declared or not.

#include <cstddef>
#include <string>
#include <string_view>

namespace host::inline text {

// The most bytes the references of one text may add by their expansion.
inline constexpr std::size_t MaxEntityExpansion = std::size_t{1} << 20;
// The deepest chain of entities whose values refer to further entities.
inline constexpr int MaxEntityDepth = 16;

// AText (UTF-8) with every reference to an internal general entity of its
// document type declaration replaced by the entity's value, expanded in turn.
// The predefined entities and character references stay for the parser.
// False (AOut untouched) when the text has nothing to replace. Raises
// EReadError, naming the entity and the byte offset, for:
// - a reference to an entity that is not declared ("undefined entity &x;");
// - a reference to an external entity, which is never opened;
// - a value holding markup ('<'), which would become elements;
// - a parameter entity reference in the declaration, which is not read
//   (refused also when the text has nothing to replace);
// - an entity that refers to itself, or a chain deeper than MaxEntityDepth;
// - expansions adding more than MaxEntityExpansion bytes in all.
// References inside comments, CDATA sections and processing instructions
// are text, not references, and stay as they are.
bool ExpandXmlEntities(std::string_view AText, std::string& AOut);

}  // namespace host::text