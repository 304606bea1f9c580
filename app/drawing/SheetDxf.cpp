#include "app/drawing/SheetDxf.h"

#include <cmath>
#include <memory>
#include <vector>

#include "app/drawing/DxfWriter.h"
#include "app/drawing/ShapeDrawing.h"
#include "app/drawing/SheetDrawing.h"
#include "host/model/NestedPart.h"
#include "host/shapes/ShapeTypes.h"

namespace app::inline drawing {

namespace {

// A block that holds an insert of itself must not recurse for ever, and
// blocks that place blocks can multiply without end in a damaged document:
// a drawing places at most this many shapes through inserts.
constexpr int MaxInsertDepth = 32;
constexpr long MaxPlacedShapes = 1'000'000;

std::vector<TDxfLayer> DrawingLayers() {
  return {{layers::Outer, 7},   {layers::Inner, 4}, {layers::Open, 6},  {layers::Text, 2},   {layers::Shared, 1},
          {layers::Plate, 8},   {layers::Remnant, 3}, {layers::CutUp, 30}, {layers::Other, 9}};
}

// Copies of the active shapes of AShapes placed by AMatrix, appended to AOut;
// an insert gives its block's shapes placed by its transform and AMatrix.
// Circles and arcs that the transform turns into ellipses become polylines.
class TPlacer {
 public:
  explicit TPlacer(const host::TGksCADBlockTable* ABlocks) : FBlocks(ABlocks) {}

  void Append(const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix, host::TGksShapes& AOut,
              int ADepth = 0) {
    for (const auto& s : AShapes) Append(*s, AMatrix, AOut, ADepth);
  }

  void Append(const host::TGksShape& AShape, const host::TMatrix2D& AMatrix, host::TGksShapes& AOut,
              int ADepth = 0) {
    if (!AShape.IsActive() || --FLeft < 0) return;
    if (const auto* insert = dynamic_cast<const host::TGksInsert*>(&AShape)) {
      const TPlacedShapes placed = PlacedShapes(*insert, FBlocks);
      if (!placed.Shapes || ADepth >= MaxInsertDepth) return;
      host::TMatrix2D m = placed.Matrix;
      m.Append(AMatrix);
      Append(*placed.Shapes, m, AOut, ADepth + 1);
      return;
    }
    std::unique_ptr<host::TGksShape> copy = AShape.Clone();
    if (std::unique_ptr<host::TGksShape> image = copy->TransformOrReplace(AMatrix)) copy = std::move(image);
    AOut.Add(std::move(copy));
  }

 private:
  const host::TGksCADBlockTable* FBlocks;
  long FLeft = MaxPlacedShapes;
};

void WriteEdge(TDxfWriter& AWriter, const std::string& ALayer, const host::TEdge2D& AEdge) {
  if (!AEdge.IsArc()) {
    AWriter.Line(ALayer, AEdge.Start, AEdge.End);
    return;
  }
  const host::TArc2D arc = AEdge.Arc();
  // DXF arcs run counter-clockwise: a clockwise edge is the same arc from its end
  const double from = arc.Sweep < 0.0 ? arc.StartAngle + arc.Sweep : arc.StartAngle;
  AWriter.Arc(ALayer, arc.Center, arc.Radius, from, from + std::fabs(arc.Sweep));
}

// One shape as the entity of its kind on ALayer.
void WriteShape(TDxfWriter& AWriter, const std::string& ALayer, const host::TGksShape& AShape) {
  if (const auto* line = dynamic_cast<const host::TGksLine*>(&AShape)) {
    AWriter.Line(ALayer, line->Start, line->End);
  } else if (const auto* arc = dynamic_cast<const host::TGksArc*>(&AShape)) {
    const host::TArc2D g = arc->Geometry();
    if (g.Sweep >= host::TwoPi)
      AWriter.Circle(ALayer, g.Center, g.Radius);
    else
      AWriter.Arc(ALayer, g.Center, g.Radius, g.StartAngle, g.StartAngle + g.Sweep);
  } else if (const auto* circle = dynamic_cast<const host::TGksCircle*>(&AShape)) {
    AWriter.Circle(ALayer, circle->Center, circle->Radius);
  } else if (const auto* poly = dynamic_cast<const host::TGksPolyline*>(&AShape)) {
    AWriter.Polyline(ALayer, poly->Vertices, poly->Closed);
  } else if (const auto* text = dynamic_cast<const host::TGksText*>(&AShape)) {
    AWriter.Text(ALayer, text->InsertPoint, text->Height, text->Rotation, text->Text);
  } else {
    // a shape class of its own: its outline edges
    std::vector<host::TEdge2D> edges;
    AShape.GetEdges(edges);
    for (const host::TEdge2D& e : edges) WriteEdge(AWriter, ALayer, e);
  }
}

// Texts go to the text layer wherever they are; ALayer is for the rest.
const char* LayerOf(const host::TGksShape& AShape, const char* ALayer) {
  return dynamic_cast<const host::TGksText*>(&AShape) ? layers::Text : ALayer;
}

// The layer of a part's shape: holes, outer contours, open shapes.
const char* PartLayer(const host::TGksShape& AShape) {
  if (!AShape.IsClosed()) return LayerOf(AShape, layers::Open);
  return AShape.ContourRole == host::TContourRole::Inner ? layers::Inner : layers::Outer;
}

// The layer of a shape of the sheet itself, by the layer the document gives it.
const char* SheetLayer(const host::TGksShape& AShape) {
  if (AShape.LayerName == "Remnant" || AShape.LayerName == "ClosedRemnant") return layers::Remnant;
  if (AShape.LayerName == "PlateCutUpLine") return layers::CutUp;
  return layers::Other;
}

// A part's closed polyline run the way its role asks: outer contours
// counter-clockwise, holes clockwise.
void WriteContour(TDxfWriter& AWriter, const char* ALayer, const host::TGksPolyline& AContour) {
  const bool counterClockwise = host::PathArea(AContour.Vertices) >= 0.0;
  const bool outer = ALayer == std::string(layers::Outer);
  if (counterClockwise == outer)
    AWriter.Polyline(ALayer, AContour.Vertices, true);
  else
    AWriter.Polyline(ALayer, host::ReversedPath(AContour.Vertices, true), true);
}

// A part's geometry placed by AMatrix: contours marked outer or inner among
// the part's own shapes; the holes first, so a cutting program that cuts in
// the file's order cuts them before the outline frees the part, then the
// outlines, then open shapes and texts.
void WritePart(TDxfWriter& AWriter, TPlacer& APlacer, const host::TGksShapes& AShapes, const host::TMatrix2D& AMatrix) {
  host::TGksShapes placed;
  APlacer.Append(AShapes, AMatrix, placed);
  placed.FillInOut();
  for (const char* layer : {layers::Inner, layers::Outer, layers::Open, layers::Text})
    for (const auto& s : placed) {
      if (PartLayer(*s) != std::string(layer)) continue;
      const auto* contour = dynamic_cast<const host::TGksPolyline*>(s.get());
      if (contour && contour->IsClosed())
        WriteContour(AWriter, layer, *contour);
      else
        WriteShape(AWriter, layer, *s);
    }
}

TDxfDrawing Finish(const TDxfWriter& AWriter) { return {AWriter.ToString(), AWriter.Count(), AWriter.Skipped()}; }

}  // namespace

TDxfDrawing SheetDxf(const host::TCADNestDocument& ADocument, const host::TGksNestResult& AResult) {
  TDxfWriter writer(DrawingLayers());
  TPlacer placer(&ADocument.Blocks());

  const host::TGksNestPlate* plate = AResult.GetPlate();
  if (plate && !plate->GetShapes().Empty()) {
    host::TGksShapes shapes;
    placer.Append(plate->GetShapes(), {}, shapes);
    for (const auto& s : shapes) WriteShape(writer, LayerOf(*s, layers::Plate), *s);
  } else if (AResult.GetExtMax().X > AResult.GetExtMin().X && AResult.GetExtMax().Y > AResult.GetExtMin().Y) {
    // no plate geometry: the layout's extents stand for the plate
    const host::TPoint2D lo = AResult.GetExtMin(), hi = AResult.GetExtMax();
    writer.Polyline(layers::Plate, {{lo, 0.0}, {{hi.X, lo.Y}, 0.0}, {hi, 0.0}, {{lo.X, hi.Y}, 0.0}}, true);
  }

  for (const host::TGksShape* s : host::PlainShapesOf(AResult)) {
    host::TGksShapes placed;
    placer.Append(*s, {}, placed);
    for (const auto& p : placed) WriteShape(writer, LayerOf(*p, SheetLayer(*s)), *p);
  }

  for (const host::TGksNestedPart* part : host::PlacedPartsOf(AResult)) {
    const TPlacedShapes placed = PlacedShapes(*part, &ADocument.Blocks());
    if (placed.Shapes) WritePart(writer, placer, *placed.Shapes, placed.Matrix);
  }

  for (const host::TEdge2D& e : host::SharedEdgesOf(AResult)) WriteEdge(writer, layers::Shared, e);
  return Finish(writer);
}

TDxfDrawing PartDxf(const host::TCADNestDocument& ADocument, const host::TGksNestPart& APart) {
  TDxfWriter writer(DrawingLayers());
  TPlacer placer(&ADocument.Blocks());
  WritePart(writer, placer, APart.GetShapes(), {});
  return Finish(writer);
}

}  // namespace app::drawing
