#pragma once
// Parametric part templates: the common sheet-metal shapes a job ticket can
// ask for by name ("Rect", "Circle", "Ring", "Slot", "Flange", "LBracket"),
// with their sizes as members of the part entry. Names and members are listed
// in docs/job-format.md.

#include <string>
#include <vector>

#include "host/shapes/Shapes.h"
#include "host/text/Json.h"

namespace host::inline jobs {

// The parametric template names, as written in docs/job-format.md.
const std::vector<std::string>& ParametricTemplateNames();

// True when AName (ASCII case ignored) names a parametric template. Then the
// part's contours are appended to AShapes, lower-left corner at the origin,
// when the sizes in AEntry make a valid part; sizes that do not (missing,
// not positive, holes that do not fit) append nothing.
bool MakeParametricTemplate(const std::string& AName, const ISuperObject& AEntry, TGksShapes& AShapes);

}  // namespace host::jobs