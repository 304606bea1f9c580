#pragma once
// Sheet layouts and parts as DXF for the cutting software: every placed part
// in sheet coordinates (mirrored parts mirrored), arcs and circles as true
// arcs and circles, polylines with their bulges, texts as text; outer
// contours, holes, open shapes, texts, shared edges, plate and remnants each
// on a layer of their own (docs/dxf.md).

#include <string>

#include "host/model/Document.h"

namespace app::inline drawing {

// The layers of every drawing.
namespace layers {
inline constexpr const char* Outer = "OUTER";      // closed contours that hold no part of another (the cut outline)
inline constexpr const char* Inner = "INNER";      // holes: contours inside an outer one
inline constexpr const char* Open = "OPEN";        // open shapes of parts: lines, arcs, open polylines
inline constexpr const char* Text = "TEXT";        // every text
inline constexpr const char* Shared = "SHARED";    // each edge two placed parts share, once
inline constexpr const char* Plate = "PLATE";      // the plate's outline
inline constexpr const char* Remnant = "REMNANT";  // remnants of the sheet
inline constexpr const char* CutUp = "CUTUP";      // plate cut-up lines
inline constexpr const char* Other = "OTHER";      // any other mark of the sheet
}  // namespace layers

// What a drawing holds: its text and how many entities it writes and leaves
// out (shapes with numbers that are not finite).
struct TDxfDrawing {
  std::string Text;
  int Entities = 0;
  int Skipped = 0;
};

// The drawing of sheet layout AResult of ADocument.
TDxfDrawing SheetDxf(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult);
// The drawing of APart on its own, in the part's coordinates.
TDxfDrawing PartDxf(const host::TCADNestDocument& ADocument, const host::TGksNestPart& APart);

}  // namespace app::drawing
