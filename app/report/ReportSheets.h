#pragma once
// The sheet pages of the HTML report: per sheet layout its drawing, its
// figures (plate, utilisation, cutting, remnants) and its part list.

#include <string>

#include "app/cutting/CuttingTime.h"
#include "app/drawing/SheetDrawing.h"
#include "host/model/Document.h"

namespace app::inline report {

// Areas (square document units, taken as mm) as square metres, lengths
// (taken as mm) as metres, for people.
std::string AreaText(double ASquareMillimetres);
std::string LengthText(double AMillimetres);
// A plate's material area (host::MaterialArea of its shapes).
double PlateMaterialArea(const host::TGksNestPlate& APlate);

// What the head of every page of a report shows.
struct TPageHead {
  std::string Job;       // the job's name, as text (escaped here)
  std::string Material;  // material and thickness, as HTML
  std::string Date;
  int Pages = 1;         // the summary and one per sheet layout
};
// The head of page APage (counting from 1) about APlateHtml (HTML).
std::string PageHeadHtml(const TPageHead& AHead, const std::string& APlateHtml, int APage);

// Utilisation of the plate, and of the used length when the plate leaves
// remnants, as HTML.
std::string UtilisationHtml(double AOfPlate, double AOfUsed, double ARemnantArea);
// The cut-up lines' length and pierces, as HTML.
std::string CutUpHtml(const host::TCutFigures& ACutUp);
// What a cut length becomes when each shared edge is cut once for both its
// parts, as HTML to follow it; empty when nothing is shared.
std::string SharedOnceHtml(double ACutLength, double ASharedLength);
// A duration as HTML, "&mdash;" for no estimate.
std::string TimeHtml(const TCuttingEstimate& AEstimate, const TCuttingTime& ATime);

// One <section class="sheet"> per sheet layout of ADocument, pages 2 on.
std::string SheetsSections(const host::TCADNestDocument& ADocument, const TSheetDrawings& ASheets,
                           const TCuttingEstimate& AEstimate, const TPageHead& AHead);

}  // namespace app::report