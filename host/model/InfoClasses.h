#pragma once
// Attached infos as XML: the table of info classes that can be stored, by
// their InfoName, and the reading and writing of all infos of one object.

#include <memory>
#include <string_view>

#include <pugixml.hpp>

#include "host/core/Object.h"

namespace host::inline model {

using TInfoFactory = std::unique_ptr<TGksInfo> (*)();

// Makes AFactory the maker of infos named AInfoName, replacing an earlier
// one; a null AFactory removes the name. The host's infos (SourceBasePoint,
// UserData, SessionInfo) are there from the start.
void RegisterInfoClass(std::string_view AInfoName, TInfoFactory AFactory);
// A new, empty info named AInfoName, or nullptr for a name not in the table.
std::unique_ptr<TGksInfo> CreateInfo(std::string_view AInfoName);

// Appends one element per info of AObject whose name is in the table, in
// attach order, each named InfoName() and filled by the info's SaveToNode.
// Returns the number written.
int SaveInfosToNode(const TGksObject& AObject, pugi::xml_node& ANode);
// Attaches to AObject one info per element child of ANode whose name is in
// the table, filled by the info's LoadFromXml; other children are skipped.
void LoadInfosFromXml(TGksObject& AObject, const pugi::xml_node& ANode);

}  // namespace host::model