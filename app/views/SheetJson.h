#pragma once
// What a sheet layout holds, for `nestio info --json`: its placed parts, its
// shared-edge groups with the relations recorded between their members, and
// its plain shapes (schema in docs/cli.md).

#include "app/views/DocumentJson.h"
#include "app/views/JsonWriter.h"

namespace app::inline views {

// Writes the members "nestedParts", "groups", "coedgeRelations" and "shapes"
// into the object AOut has open, a placed part at a time (a layout holds
// thousands). AOrigins indexes the document's nest parts (made once for all
// its layouts).
void WriteResultLayout(TJsonWriter& AOut, const host::TOriginPartIndex& AOrigins, const host::TGksNestResult& AResult);

}  // namespace app::views
