#pragma once
// Shapes of the document model as SVG: lines, arcs as arcs, circles,
// polylines with bulges, inserts through their block transform, and text.

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "app/drawing/SvgDrawing.h"
#include "host/geometry/Geometry.h"
#include "host/model/PlacedParts.h"
#include "host/model/Tables.h"
#include "host/shapes/ShapeInsert.h"
#include "host/shapes/Shapes.h"

namespace app::inline drawing {

// SVG path data for a chain of outline edges: a new subpath wherever an edge
// does not start where the last one ended, arcs as elliptical-arc commands
// (bulge = tan(sweep/4)), and "Z" after a chain that returns to its start
// when AClose is set.
std::string EdgesPathData(const std::vector<host::TEdge2D>& AEdges, bool AClose);

// Where the geometry of an insert is (host::PlacedGeometry).
using TPlacedShapes = host::TPlacedGeometry;
inline TPlacedShapes PlacedShapes(const host::TGksInsert& AInsert, const host::TGksCADBlockTable* ABlocks = nullptr) {
  return host::PlacedGeometry(AInsert, ABlocks);
}

// The drawing of a shape list under a transform, split by how it is drawn.
struct TShapesSvg {
  std::string Contours;  // the closed contours, one subpath each: filled even-odd, holes stay holes
  std::string Lines;     // open shapes: lines, arcs, open polylines
  struct TText {
    host::TPoint2D At;
    double Height = 1.0;
    double Rotation = 0.0;
    std::string Text;
  };
  std::vector<TText> Texts;
};

// Draws the shapes of one drawing. Inserts draw their block's shapes
// (PlacedShapes, with ABlocks) under the block transform, nested inserts to
// a bounded depth; under a transform that does not keep circles, arcs become
// polylines within the host's chord tolerance. Blocks that place blocks can
// multiply without end in a damaged or hostile document, so one drawer draws
// at most AMaxPlaced shapes through inserts, over all its calls.
class TShapeDrawer {
 public:
  static constexpr long MaxPlacedShapes = 1'000'000;

  explicit TShapeDrawer(const host::TGksCADBlockTable* ABlocks = nullptr, long AMaxPlaced = MaxPlacedShapes)
      : FBlocks(ABlocks), FPlacedLeft(AMaxPlaced) {}

  // The active shapes of AShapes placed by AMatrix.
  TShapesSvg Draw(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix = {});
  // Adds one shape, drawn the same way, to AInto.
  void Add(const host::TGksShape& AShape, TShapesSvg& AInto, const host::TMatrix2D& AMatrix = {});
  // The block table inserts are looked up in, or nullptr.
  const host::TGksCADBlockTable* Blocks() const { return FBlocks; }

 private:
  void Collect(const host::TGksShape& AShape, const host::TMatrix2D& AMatrix, int ADepth, TShapesSvg& AOut);

  const host::TGksCADBlockTable* FBlocks;
  long FPlacedLeft;
};

// Appends ADrawing to AParent: the contours as one path of class
// AClass (fill-rule even-odd), the open shapes as one path of class
// "AClass-lines", and the texts with class "AClass-text". AFillStyle, when
// not empty, is the contours' inline style (a per-part colour).
void AppendShapes(const TSvgDrawing& ASvg, pugi::xml_node AParent, const TShapesSvg& ADrawing,
                  const std::string& AClass, const std::string& AFillStyle = "");

}  // namespace app::drawing