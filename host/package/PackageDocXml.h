#pragma once
// The document settings a package's document XML carries: version, document
// info, technical settings, header and the drawing's record tables.

#include <pugixml.hpp>

namespace host::inline model {
class TCADNestDocument;
}  // namespace host::model
namespace host::inline package {

// The document version the host writes.
inline constexpr int PackDocMajor = 2;
inline constexpr int PackDocMinor = 0;

// Writes ADocument's settings and tables into ARoot (the document element).
void WriteDocumentXml(pugi::xml_node& ARoot, const TCADNestDocument& ADocument);
// Reads what WriteDocumentXml wrote, and the document type of "DocInfo", into ADocument.
void ReadDocumentXml(const pugi::xml_node& ARoot, TCADNestDocument& ADocument);

}  // namespace host::package