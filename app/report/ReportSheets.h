#pragma once
// The sheet pages of the HTML report: per sheet layout its drawing, its
// figures (plate, utilisation, cutting, remnants) and its part list.

#include <string>

#include "app/drawing/SheetDrawing.h"
#include "host/model/Document.h"

namespace app::inline report {

// Areas (square document units, taken as mm) as square metres, lengths
// (taken as mm) as metres, for people.
std::string AreaText(double ASquareMillimetres);
std::string LengthText(double AMillimetres);
// A plate's material area (host::MaterialArea of its shapes).
double PlateMaterialArea(const host::TGksNestPlate& APlate);

// One <section class="sheet"> per sheet layout of ADocument.
std::string SheetsSections(const host::TCADNestDocument& ADocument, const TSheetDrawings& ASheets);

}  // namespace app::report