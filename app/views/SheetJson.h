#pragma once
// What a sheet layout holds, for `nestio info --json`: its placed parts, its
// shared-edge groups with the relations recorded between their members, and
// its plain shapes (schema in docs/cli.md).

#include "app/views/DocumentJson.h"

namespace app::inline views {

// {"nestedParts": [...], "groups": [...], "coedgeRelations": [...], "shapes": [...]};
// AOrigins indexes the document's nest parts (made once for all its layouts).
TJson ResultLayoutJson(const host::TOriginPartIndex& AOrigins, const host::TGksNestResult& AResult);

}  // namespace app::views