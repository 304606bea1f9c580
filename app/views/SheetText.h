#pragma once
// What a sheet layout holds, as lines of `nestio info`.

#include <string>

#include "host/model/Nest.h"

namespace app::inline views {

// "      parts: 3 alone, 5 in 2 shared-edge groups (3 shared edges); 2 plain shapes\n",
// or "" for a layout that holds nothing.
std::string SheetLayoutText(const host::TGksNestResult& AResult);

}  // namespace app::views