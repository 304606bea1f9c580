#pragma once
// Room app/drawing: drawings of sheets and parts, as SVG (SvgDrawing.h,
// ShapeDrawing.h, PartDrawing.h, this file) and as DXF (DxfWriter.h,
// SheetDxf.h). It uses app/documents and the host.
//
// Drawings of sheet layouts (nest results): the plate and its margin, every
// placed part in the colour of its origin part, mirrored parts marked, the
// shared edges of groups, remnants and cut-up lines, and the utilisation.

#include <string>

#include "host/model/Document.h"
#include "host/model/Figures.h"

namespace app::inline drawing {

// What the drawings of one document's sheets share: the document's figures
// and the index of its part table. The document must not change while it
// is used.
struct TSheetDrawings {
  explicit TSheetDrawings(const host::TCADNestDocument& ADocument, const host::TFigureSettings& ASettings = {})
      : Figures(host::DocumentFigures(ADocument, ASettings)), Origins(ADocument.NestParts()) {}
  host::TDocumentFigures Figures;
  host::TOriginPartIndex Origins;
};

// The drawing of AResult, entry AIndex of ADocument's result table; ASheets
// are ADocument's when given, made for this drawing alone when not. With
// AOrder the cutting order is drawn over it (OrderDrawing.h).
std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex,
                     const TSheetDrawings& ASheets, bool AOrder = false);
std::string SheetSvg(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult, int AIndex);

}  // namespace app::drawing