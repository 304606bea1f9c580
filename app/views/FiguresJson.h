#pragma once
// The planner's figures and the outlines of parts and plates in the JSON
// form of a document (`nestio info --json`, schema in docs/cli.md).

#include "app/cutting/CuttingTime.h"
#include "app/views/DocumentJson.h"
#include "host/model/Figures.h"

namespace app::inline views {

// {"cutLength", "pierces", "markLength"}
TJson CutJson(const host::TCutFigures& ACut);
// An origin part's figures: area, cutting, required and placed quantities.
TJson PartFiguresJson(const host::TPartFigures& APart);
// One sheet layout's figures; ATime its cutting time on one plate and on
// all its plates, when estimated.
TJson SheetFiguresJson(const host::TSheetFigures& ASheet, const TCuttingTime* APerPlate = nullptr,
                       const TCuttingTime* AAll = nullptr);
// The totals of a document, with the estimate of its cutting time.
TJson TotalsJson(const host::TDocumentFigures& AFigures, const TCuttingEstimate* AEstimate = nullptr);
// {"seconds", "cutSeconds", "pierceSeconds", "rapidSeconds", "rapidLength"}
TJson CuttingTimeJson(const TCuttingTime& ATime);

// The contours of AShapes in the coordinates they are in: one entry per
// drawn shape (inserts through their blocks, to a bounded depth; texts left
// out), {"class", "closed", "vertices": [{"x", "y", "bulge"}]}, where bulge is
// that of the edge starting at the vertex. A closed contour's last edge
// runs back to its first vertex; an open one ends at its last vertex
// (bulge 0).
TJson GeometryJson(const host::TGksShapes& AShapes);

}  // namespace app::views