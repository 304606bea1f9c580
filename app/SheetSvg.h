#pragma once
// Drawings of sheet layouts (nest results): the plate and its margin, every
// placed part in the colour of its origin part, mirrored parts marked, the
// shared edges of groups, remnants and cut-up lines, and the utilisation.

#include <string>
#include <vector>

#include "host/Document.h"
#include "host/NestedPart.h"

namespace app {

// The parts placed on AResult: those placed alone (in its shape list), then
// the members of its groups, group by group.
std::vector<const host::TGksNestedPart*> PlacedParts(const host::TGksNestResult& AResult);

// The index in ADocument's part table of the origin part APlaced is an
// instance of (the part a mirror part was made from, for a mirrored one), or
// -1 when it is of no part of the table.
int OriginPartIndex(const host::TCADNestDocument& ADocument, const host::TGksNestedPart& APlaced);

// How much of one sheet the placed parts use.
struct TSheetUsage {
  int PartCount = 0;
  double PartArea = 0.0;   // enclosed area of every placed part (holes taken away)
  double PlateArea = 0.0;  // the plate's enclosed area, else the area of the layout's extents
  // PartArea over PlateArea, 0 without a plate area.
  double Utilisation() const { return PlateArea > 0.0 ? PartArea / PlateArea : 0.0; }
};
TSheetUsage SheetUsage(const host::TGksNestResult& AResult);

// The drawing of AResult, entry AIndex of ADocument's result table.
std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex);

}  // namespace app
