#pragma once
// Figures a report gives about a whole document: how many of each part the
// sheets hold, and the areas of parts and plates.

#include <vector>

#include "host/Document.h"

namespace app {

// How many instances of each entry of ADocument's part table its sheet
// layouts hold: every placed part (a mirrored one counts for the part it was
// mirrored from) times its layout's plate amount. Indexed like the table;
// placed parts of no part of the table are not counted.
std::vector<long long> PlacedQuantities(const host::TCADNestDocument& ADocument);

// A part's material area: its outer contours less its holes.
double PartArea(const host::TGksNestPart& APart);

// A plate's material area (the area of its bounds for a plate drawn as open lines).
double PlateArea(const host::TGksNestPlate& APlate);

}  // namespace app
