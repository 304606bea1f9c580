#pragma once
// The host's own parts of a package beyond the drawing: the main portion's
// values, the sheet layouts and the attached infos (layout in
// docs/package-format.md). The plug-in's nest parts and plates are not here:
// layouts and infos name those by their positions (host/model/NestRefs.h).

#include "host/package/Package.h"

namespace host::inline model {
class TCADNestDocument;
class TNestTableRefs;
}  // namespace host::model
namespace host::inline package {

// Writes the main portion's values (its shapes are "Shapes2D") into APart.
void SaveMainPortion(const TCADNestDocument& ADocument, IDbPackPart& APart);
// Writes one "NestResult" element per sheet layout into the part AOut
// streams, one at a time.
void SaveNestResults(const TCADNestDocument& ADocument, const TNestTableRefs& ARefs, TPartStream& AOut);
// Writes the infos attached to the document, its technical settings and main
// portion and, when AWithNestTables, to the stored nest parts and plates and
// the sheet layouts, into APart.
void SaveInfos(const TCADNestDocument& ADocument, const TNestTableRefs& ARefs, bool AWithNestTables,
               IDbPackPart& APart);

void ReadMainPortion(IDbPackPart& APart, TCADNestDocument& ADocument);
// Appends the layouts of APart to the document's result table.
void ReadNestResults(IDbPackPart& APart, const TNestTableRefs& ARefs, TCADNestDocument& ADocument);
// Attaches the infos of APart; nest parts and plates are named through ARefs,
// layouts from AFirstResult of the result table on.
void ReadInfos(IDbPackPart& APart, const TNestTableRefs& ARefs, int AFirstResult, TCADNestDocument& ADocument);

}  // namespace host::package