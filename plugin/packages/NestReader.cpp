#include "plugin/packages/NestReader.h"

#include "host/core/Exceptions.h"

namespace plugin::packages {

void TNestReader::ReadExt() {
  TCertReader::ReadExt();
  if (auto parts = Package().FindPart(NestPartsPartName)) ReadNestParts(*parts);
  if (auto plates = Package().FindPart(NestPlatesPartName)) ReadNestPlates(*plates);
}

host::TCADNestDocument& TNestReader::NestDocument() const {
  return *host::CheckedCast<host::TCADNestDocument>(FDocument);
}

// Every element child of the root is one entry; the document is cast anew for
// each, so a part without entries needs no nest document.
void TNestReader::ReadNestParts(host::IDbPackPart& APart) {
  for (const pugi::xml_node& node : APart.GetXml().document_element().children())
    if (node.type() == pugi::node_element) ReadPortion(node, NestDocument().NestParts());
}

void TNestReader::ReadNestPlates(host::IDbPackPart& APart) {
  for (const pugi::xml_node& node : APart.GetXml().document_element().children())
    if (node.type() == pugi::node_element) ReadPortion(node, NestDocument().NestPlates());
}

}  // namespace plugin::packages
